#pragma once

class QTextEdit;

namespace kesto {

class Platform;

// Clickable web addresses in one rich-text box. While detection is on, the box shows every
// web address in its text as a link (underlined, in the link colour, the text itself
// unchanged), and a press of the left mouse button on one opens it with the platform's
// default handler. Only one box is served at a time, for the whole process. Which texts are
// links, and which may be opened, are the rules of core/online/textlinks.h.

// Turns detection on for `richText`. Does nothing while detection is already on, even for
// another box. Detection ends by itself when the box is destroyed.
void EnableUrlDetection(Platform &platform, QTextEdit *richText);
// Turns detection off again; does nothing while it is off.
void DisableUrlDetection();
bool IsUrlDetectionOn();

} // namespace kesto
