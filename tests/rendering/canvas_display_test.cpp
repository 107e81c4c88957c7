// How canvases are drawn: the face their picture covers and the texture decoded from the picture
// file (orientation, flips, pictures too large for Qt to decode whole, pictures that don't decode).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS.hxx>

#include "app/rendering/canvas_display.h"
#include "core/document/canvas_object.h"

namespace cad::ui {
namespace {

/// The picture encoded in `format` ("PNG", "JPG").
std::string encoded(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, format));
    return bytes.toStdString();
}

/// 3 x 2 pixels: top row red, green, blue; bottom row white, black, yellow.
QImage corners()
{
    QImage picture(3, 2, QImage::Format_RGB32);
    const QRgb top[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    const QRgb bottom[] = {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 255, 0)};
    for (int x = 0; x < 3; ++x) {
        picture.setPixel(x, 0, top[x]);
        picture.setPixel(x, 1, bottom[x]);
    }
    return picture;
}

/// The RGBA texel the texture stores at `index` (row-major in storage order).
std::vector<int> stored(const Handle(Image_PixMap) & texture, std::size_t index)
{
    const Standard_Byte* texel = texture->Data() + index * 4;
    return {texel[0], texel[1], texel[2], texel[3]};
}

TEST(CanvasDisplay, TextureIsStoredBottomUpAndMirroredByTheFlips)
{
    const std::string png = encoded(corners(), "PNG");
    // Storage order: the picture's last row first.
    const std::vector<int> white{255, 255, 255, 255}, black{0, 0, 0, 255}, yellow{255, 255, 0, 255};
    const std::vector<int> red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    struct Case {
        const char* what;
        bool horizontal;
        bool vertical;
        std::vector<std::vector<int>> texels;
    };
    const std::vector<Case> cases{
        {"as it is", false, false, {white, black, yellow, red, green, blue}},
        {"flipped left to right", true, false, {yellow, black, white, blue, green, red}},
        {"flipped top to bottom", false, true, {red, green, blue, white, black, yellow}},
        {"flipped both ways", true, true, {blue, green, red, yellow, black, white}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Handle(Image_PixMap) texture = canvasTexture(png, c.horizontal, c.vertical);
        ASSERT_FALSE(texture.IsNull());
        EXPECT_EQ(texture->Format(), Image_Format_RGBA);
        EXPECT_EQ(texture->SizeX(), 3u);
        EXPECT_EQ(texture->SizeY(), 2u);
        EXPECT_FALSE(texture->IsTopDown());
        for (std::size_t i = 0; i < c.texels.size(); ++i) {
            EXPECT_EQ(stored(texture, i), c.texels[i]) << "texel " << i;
        }
    }
}

TEST(CanvasDisplay, OpacityScalesTheAlphaOfEveryTexel)
{
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(10, 20, 30, 255));
    picture.setPixel(1, 0, qRgba(10, 20, 30, 100));
    const std::string png = encoded(picture, "PNG");
    struct Case {
        double opacity;
        int first;
        int second;
    };
    for (const Case& c : {Case{1.0, 255, 100}, Case{0.6, 153, 60}, Case{0.0, 0, 0}, Case{7.0, 255, 100}}) {
        SCOPED_TRACE(c.opacity);
        const Handle(Image_PixMap) texture = canvasTexture(png, false, false, c.opacity);
        ASSERT_FALSE(texture.IsNull());
        EXPECT_EQ(stored(texture, 0)[3], c.first);
        EXPECT_EQ(stored(texture, 1)[3], c.second);
    }
}

TEST(CanvasDisplay, PicturesThatDoNotDecodeGiveNoTexture)
{
    const std::string png = encoded(corners(), "PNG");
    for (const std::string& bytes : {std::string(), png.substr(0, 33), std::string("not a picture at all"),
                                     std::string(png.size(), '\0')}) {
        EXPECT_TRUE(canvasTexture(bytes, false, false).IsNull()) << bytes.size() << " bytes";
    }
}

TEST(CanvasDisplay, LargePicturesAreReadScaledToTwentyFiveMegapixels)
{
    struct Case {
        int width;
        int height;
        const char* format;
        int expectedWidth;
        int expectedHeight;
    };
    // 7,000 x 5,000 is over Qt's 128 MB limit when decoded whole.
    for (const Case& c : {Case{7000, 5000, "PNG", 5916, 4225}, Case{6000, 4000, "JPG", 6000, 4000},
                          Case{10000, 1000, "PNG", 10000, 1000}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " " + c.format);
        QImage picture(c.width, c.height, QImage::Format_RGB32);
        picture.fill(qRgb(20, 200, 90));
        const Handle(Image_PixMap) texture = canvasTexture(encoded(picture, c.format), false, false);
        ASSERT_FALSE(texture.IsNull());
        EXPECT_EQ(texture->SizeX(), static_cast<Standard_Size>(c.expectedWidth));
        EXPECT_EQ(texture->SizeY(), static_cast<Standard_Size>(c.expectedHeight));
        EXPECT_LE(texture->SizeX() * texture->SizeY(), static_cast<Standard_Size>(kMaxCanvasPixels));
        const std::vector<int> middle = stored(texture, texture->SizeX() * texture->SizeY() / 2);
        EXPECT_NEAR(middle[1], 200, 3);
    }
}

/// A canvas of a 200 x 100 px picture on `plane`, 100 mm wide.
std::unique_ptr<CanvasObject> canvas(const gp_Ax3& plane = gp_Ax3())
{
    auto made = std::make_unique<CanvasObject>("Canvas1", plane, std::make_shared<const std::string>(""),
                                               "p.png", 200, 100);
    made->placement.width = 100.0;
    return made;
}

TEST(CanvasDisplay, FaceCoversThePictureOnItsPlaneTurnedAboutItsCentre)
{
    auto shown = canvas(gp_Ax3(gp_Pnt(0, 0, 5), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)));
    shown->placement.centerX = 10.0;
    shown->placement.centerY = -4.0;
    shown->placement.angle = 90.0;
    const TopoDS_Shape face = canvasFace(*shown);
    ASSERT_FALSE(face.IsNull());
    GProp_GProps area;
    BRepGProp::SurfaceProperties(face, area);
    EXPECT_NEAR(area.Mass(), 5000.0, 1e-6);
    EXPECT_TRUE(area.CentreOfMass().IsEqual(gp_Pnt(10, -4, 5), 1e-9));
    // Turned a quarter: the picture's X (its 100 mm side) runs along Y.
    const gp_Ax3 frame = BRepAdaptor_Surface(TopoDS::Face(face)).Plane().Position();
    EXPECT_TRUE(frame.XDirection().IsParallel(gp_Dir(0, 1, 0), 1e-9));
    EXPECT_TRUE(frame.Direction().IsEqual(gp_Dir(0, 0, 1), 1e-9));
    Bnd_Box bounds;
    BRepBndLib::Add(face, bounds);
    EXPECT_NEAR(bounds.CornerMax().Y() - bounds.CornerMin().Y(), 100.0, 1e-6);
}

TEST(CanvasDisplay, CanvasesWithoutAreaOrWithBrokenNumbersHaveNoFace)
{
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        void (*spoil)(CanvasObject&);
    };
    const std::vector<Case> cases{
        {"width 0", [](CanvasObject& c) { c.placement.width = 0.0; }},
        {"negative width", [](CanvasObject& c) { c.placement.width = -5.0; }},
        {"no pixels", [](CanvasObject& c) { c.pixelWidth = 0; }},
        {"width not a number", [](CanvasObject& c) { c.placement.width = kNan; }},
        {"infinite centre",
         [](CanvasObject& c) { c.placement.centerX = std::numeric_limits<double>::infinity(); }},
        {"angle not a number", [](CanvasObject& c) { c.placement.angle = kNan; }},
        {"plane not a number", [](CanvasObject& c) { c.plane.SetLocation(gp_Pnt(kNan, 0, 0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto spoiled = canvas();
        c.spoil(*spoiled);
        TopoDS_Shape face;
        EXPECT_NO_THROW(face = canvasFace(*spoiled));
        EXPECT_TRUE(face.IsNull());
    }
}

}  // namespace
}  // namespace cad::ui
