// SPDX-License-Identifier: GPL-3.0-or-later
// Unlit colour: the diffuse colour plus the emission, unaffected by the lights. With additive
// blending the colour is weighted by alpha, so a glow of alpha 0.14 adds 14 % of its colour.
void MAIN()
{
    vec3 color = clamp(diffuse + emission * emissionIntensity, 0.0, 1.0);
    FRAGCOLOR = vec4(color * alpha, alpha);
}
