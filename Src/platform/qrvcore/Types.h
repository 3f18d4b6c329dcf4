// Basic handle types shared by the whole suite.
#pragma once

// An X window id; 0 is the null handle.
using HWND = unsigned long;
