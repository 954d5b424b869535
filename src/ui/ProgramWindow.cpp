#include "ui/ProgramWindow.h"
