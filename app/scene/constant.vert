// SPDX-License-Identifier: GPL-3.0-or-later
void MAIN()
{
    POSITION = MODELVIEWPROJECTION_MATRIX * vec4(VERTEX, 1.0);
}
