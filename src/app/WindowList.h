#pragma once

// Adds every window the main window and the other windows open by name.
void registerWindows();
