// Every control kind of the UI layer.
#pragma once

#include "platform/ui/controls/drawing_board.h"
#include "platform/ui/controls/image_group.h"
#include "platform/ui/controls/input_controls.h"
#include "platform/ui/controls/list_controls.h"
#include "platform/ui/controls/misc_controls.h"
#include "platform/ui/controls/text_controls.h"
#include "platform/ui/controls/timer.h"
#include "platform/ui/controls/tree_list.h"
#include "platform/ui/desktop.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/window.h"
