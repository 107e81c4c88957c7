// A viewport tool that records every call it receives and answers as told.
#pragma once

#include <string>
#include <vector>

#include <QKeyEvent>
#include <QObject>
#include <QPointF>

#include "app/rendering/viewport_tool.h"

namespace cad::rendering::test {

class RecordingTool : public QObject, public ViewportTool {
public:
    struct Call {
        std::string name;  // "press", "move", "release", "leave", "key"
        QPointF position;
        Qt::KeyboardModifiers modifiers;
    };

    bool pressAnswer = false;  ///< what mousePress answers
    bool keyAnswer = false;    ///< what keyPress answers
    std::vector<Call> calls;

    bool mousePress(const QPointF& position, Qt::KeyboardModifiers modifiers) override
    {
        calls.push_back({"press", position, modifiers});
        return pressAnswer;
    }
    void mouseMove(const QPointF& position, Qt::KeyboardModifiers modifiers) override
    {
        calls.push_back({"move", position, modifiers});
    }
    void mouseRelease(const QPointF& position, Qt::KeyboardModifiers modifiers) override
    {
        calls.push_back({"release", position, modifiers});
    }
    void leave() override { calls.push_back({"leave", {}, {}}); }
    bool keyPress(QKeyEvent* event) override
    {
        calls.push_back({"key", {}, event->modifiers()});
        return keyAnswer;
    }

    /// The names of the calls, blank-separated.
    std::string names() const
    {
        std::string text;
        for (const Call& call : calls) text += (text.empty() ? "" : " ") + call.name;
        return text;
    }
};

}  // namespace cad::rendering::test
