#pragma once
/* The entry of the formula plug-in, opened with dlopen on the first formula
   so that WebKitGTK is in the process only once an answer holds math. */
#include <cairo.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZEREZI_FORMULAS_VERSAO 1

/* One answer, on the main loop: the typeset image (a new reference for the
   receiver), or KaTeX's reason for refusing the formula; both NULL when the
   typesetter itself could not run. */
typedef void (*ZereziFormulaPronta)(void* dados, cairo_surface_t* imagem, const char* recusa);

typedef int (*ZereziFormulasVersao)(void);
typedef void (*ZereziComporFormula)(const char* tex, int em_bloco, double tamanho_px, unsigned int cor_rgb,
                                    ZereziFormulaPronta pronta, void* dados);

int zerezi_formulas_versao(void);
/* Typesets `tex` (display math when `em_bloco`) at a font size of
   `tamanho_px` device pixels in the colour 0xRRGGBB. Requests are answered
   in order, one at a time. */
void zerezi_formulas_compor(const char* tex, int em_bloco, double tamanho_px, unsigned int cor_rgb,
                            ZereziFormulaPronta pronta, void* dados);

#ifdef __cplusplus
}
#endif
