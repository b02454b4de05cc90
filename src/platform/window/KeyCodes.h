/*
 * Names the numbers that index the key state table and travel in key messages. All of them are
 * below 256, the size of that table, and a new one must be too. Some runs are reached by adding an
 * offset, so their order matters as much as their values.
 */
#pragma once
// Virtual-key codes as the game reads them; letters and digits are their upper-case characters.

namespace platform::window::key {

constexpr int LeftButton = 0x01;
constexpr int RightButton = 0x02;
constexpr int MiddleButton = 0x04;
constexpr int Back = 0x08;
constexpr int Tab = 0x09;
constexpr int Return = 0x0D;
// Shift, Control and Menu stand for either side; key messages carry these, while the sided codes
// further down show only in the key state.
constexpr int Shift = 0x10;
constexpr int Control = 0x11;
constexpr int Menu = 0x12;  // Alt
constexpr int Pause = 0x13;
constexpr int CapsLock = 0x14;
constexpr int Escape = 0x1B;
constexpr int Space = 0x20;
constexpr int Prior = 0x21;
constexpr int Next = 0x22;
constexpr int End = 0x23;
constexpr int Home = 0x24;
constexpr int Left = 0x25;
constexpr int Up = 0x26;
constexpr int Right = 0x27;
constexpr int Down = 0x28;
constexpr int Insert = 0x2D;
constexpr int Delete = 0x2E;
// Keypad 7 is computed as 0x60 + 1 + 6 = 0x67.
constexpr int Numpad0 = 0x60;  // Numpad0 .. Numpad9 follow in order
constexpr int Multiply = 0x6A;
constexpr int Add = 0x6B;
constexpr int Subtract = 0x6D;
constexpr int Decimal = 0x6E;
constexpr int Divide = 0x6F;
constexpr int F1 = 0x70;  // F1 .. F12 follow in order
// Must stay F1 + 3, the value computed for that key.
constexpr int F4 = 0x73;
constexpr int LShift = 0xA0;
constexpr int RShift = 0xA1;
constexpr int LControl = 0xA2;
constexpr int RControl = 0xA3;
constexpr int LMenu = 0xA4;
constexpr int RMenu = 0xA5;
constexpr int Oem1 = 0xBA;       // ;
constexpr int OemPlus = 0xBB;    // =
constexpr int OemComma = 0xBC;   // ,
constexpr int OemMinus = 0xBD;   // -
constexpr int OemPeriod = 0xBE;  // .
constexpr int Oem2 = 0xBF;       // /
constexpr int Oem3 = 0xC0;       // `
constexpr int Oem4 = 0xDB;       // [
constexpr int Oem5 = 0xDC;       // backslash
constexpr int Oem6 = 0xDD;       // ]
constexpr int Oem7 = 0xDE;       // '

}  // namespace platform::window::key
