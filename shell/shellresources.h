// The shell's compiled-in images (":/Resources/ind5.png"); private to the library.
#ifndef SHELLRESOURCES_H
#define SHELLRESOURCES_H

// Registers them: a static library's resources are not registered by
// linking alone. Safe to call often.
void ensureShellResources();

#endif // SHELLRESOURCES_H
