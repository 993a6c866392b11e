#pragma once
/* The plug-in's entry and the fence it loads into each web process change
   together: both carry this number, and a mismatch opens nothing. */
#define ZEREZI_NAVEGADOR_VERSAO 3
