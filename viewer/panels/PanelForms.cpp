/*
 * Holds the program-wide panel pointers, which stay null until the start-up creates each panel.
 */
#include "viewer/panels/PanelForms.h"

namespace viewer::panels {

TSwitchForm* SwitchForm = nullptr;
TChannelForm* ChannelForm = nullptr;
TForm9903* Form9903 = nullptr;
TFormDuskhare* FormDuskhare = nullptr;
TFormTestYUV* FormTestYUV = nullptr;
TFormAbout* FormAbout = nullptr;

}  // namespace viewer::panels
