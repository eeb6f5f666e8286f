#pragma once

// Makes the program's resources (icons, the database schema) available; the program,
// its tools and its tests call it once at start.
void kelvoraInitResources();
