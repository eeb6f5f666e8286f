#pragma once

#include <QList>

class QPushButton;
class QWidget;

// The modes of a window that edits one frame at a time: every frame shows its values, or
// one frame is in editing. A frame in editing shows its editors and its Update and Back
// buttons in the place of its values and its Edit button; the other frames' Edit buttons wait.
class FrameModes {
public:
    enum class Mode { Display, EstateEditing, ConditionsEditing, CustomerEditing };

    // The controls of one frame that the modes show, hide or disable.
    struct Frame {
        Mode editing;                 // the mode in which this frame is edited
        QList<QWidget *> displays;    // shown unless the frame is in editing
        QList<QWidget *> editors;     // shown only while the frame is in editing
        QPushButton *edit = nullptr;  // hidden in editing, disabled while another frame is
        QList<QWidget *> editButtons; // Update, Back (and the like): shown only in editing
    };

    void add(const Frame &frame) { m_frames.append(frame); }
    void show(Mode mode);
    Mode mode() const { return m_mode; }

private:
    QList<Frame> m_frames;
    Mode m_mode = Mode::Display;
};
