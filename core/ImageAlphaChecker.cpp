/*
 * Hands m_AlphaTest to the object's image once, at start; without an image it does nothing.
 */
#include "core/ImageAlphaChecker.h"

#include "platform/ui/graphic.h"

void ImageAlphaChecker::Start() {
    if (auto* image = gameObject().GetComponent<ui::Image>())
        image->alphaHitTestMinimumThreshold = m_AlphaTest;
}
