#pragma once

// Adds every window the main window and the other windows open by name, and the export
// that a window showing a list hands its list to.
void registerWindows();
