/*
 * Applies a mode to every frame: the frame edited in that mode swaps its labels and Edit button
 * for its editors and editing buttons.
 */
#include "records/FrameModes.h"

#include <QPushButton>

void FrameModes::show(Mode mode)
{
    m_mode = mode;
    for (const Frame &frame : std::as_const(m_frames)) {
        const bool editing = frame.editing == mode;
        // In Display no Edit button is disabled; in an editing mode those of the other frames are.
        const bool otherEditing = mode != Mode::Display && !editing;
        for (QWidget *w : frame.displays)
            w->setVisible(!editing);
        for (QWidget *w : frame.editors)
            w->setVisible(editing);
        frame.edit->setVisible(!editing);
        frame.edit->setEnabled(!otherEditing);
        for (QWidget *w : frame.editButtons)
            w->setVisible(editing);
    }
}
