#pragma once

namespace viewer::panels {

class TSwitchForm;
class TChannelForm;
class TForm9903;
class TFormDuskhare;
class TFormTestYUV;
class TFormAbout;

// The panels that the start-up creates and that live as long as the program.
extern TSwitchForm* SwitchForm;
extern TChannelForm* ChannelForm;
extern TForm9903* Form9903;
extern TFormDuskhare* FormDuskhare;
extern TFormTestYUV* FormTestYUV;
extern TFormAbout* FormAbout;

}  // namespace viewer::panels
