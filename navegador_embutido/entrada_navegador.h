#pragma once
/* The entry of the in-app browser's engine, opened with dlopen on the first
   tab so that WebKitGTK is in the process only once a browser is used. */
#include <gtk/gtk.h>

#include "navegador_embutido/versao_do_navegador.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A navigation waiting for its owner's answer, and a download waiting for
   its place; each answered exactly once. */
typedef struct ZereziNavegacao ZereziNavegacao;
typedef struct ZereziBaixa ZereziBaixa;

/* What a page tells its owner, on the main loop. `dados` is the owner's. */
typedef struct {
  void (*titulo)(void* dados, const char* titulo);
  void (*endereco)(void* dados, const char* uri);
  void (*carregando)(void* dados, int carregando);
  void (*falhou)(void* dados, const char* mensagem);
  /* Every navigation of the view, typed or started by a page (links,
     scripts, redirects, frames, new windows), waits for
     zerezi_navegador_decidir. `origem` is the page shown when it starts, or "". */
  void (*navegar)(void* dados, const char* destino, const char* origem, ZereziNavegacao* navegacao);
  /* A download from `uri` suggesting `nome` waits for zerezi_navegador_salvar. */
  void (*baixar)(void* dados, const char* nome, const char* uri, ZereziBaixa* baixa);
  /* A download ended: saved at `caminho`, or `erro` set. */
  void (*baixou)(void* dados, const char* caminho, const char* erro);
} ZereziEventosDoNavegador;

/* The page's text, or NULL when it could not be read. */
typedef void (*ZereziTextoDaPagina)(void* dados, const char* texto);

typedef int (*ZereziNavegadorVersao)(void);
typedef int (*ZereziNavegadorPreparar)(const char* proxy);
typedef GtkWidget* (*ZereziNavegadorCriar)(const ZereziEventosDoNavegador* eventos, void* dados);
typedef void (*ZereziNavegadorSoltar)(GtkWidget* vista);
typedef void (*ZereziNavegadorCarregar)(GtkWidget* vista, const char* uri);
typedef void (*ZereziNavegadorMover)(GtkWidget* vista, int passo);
typedef int (*ZereziNavegadorPodeMover)(GtkWidget* vista, int passo);
typedef void (*ZereziNavegadorTexto)(GtkWidget* vista, ZereziTextoDaPagina pronto, void* dados);
typedef void (*ZereziNavegadorDecidir)(ZereziNavegacao* navegacao, int admitir);
typedef void (*ZereziNavegadorSalvar)(ZereziBaixa* baixa, const char* caminho);

int zerezi_navegador_versao(void);
/* Before the first view: every connection of the pages goes through the
   SOCKS5 relay `proxy`. 0, and no view is made, when the fence of the pages'
   own requests is not beside the plug-in. */
int zerezi_navegador_preparar(const char* proxy);
/* A new view holding one page, with a reference of its own for the caller;
   `eventos` is copied. NULL until zerezi_navegador_preparar succeeded. */
GtkWidget* zerezi_navegador_criar(const ZereziEventosDoNavegador* eventos, void* dados);
/* No more events; drops the caller's reference. */
void zerezi_navegador_soltar(GtkWidget* vista);
void zerezi_navegador_carregar(GtkWidget* vista, const char* uri);
/* -1 back, 1 forward, 0 reload. */
void zerezi_navegador_mover(GtkWidget* vista, int passo);
int zerezi_navegador_pode_mover(GtkWidget* vista, int passo);
/* The visible text of the page (title line first), at most 100,000 characters. */
void zerezi_navegador_texto(GtkWidget* vista, ZereziTextoDaPagina pronto, void* dados);
/* Lets the navigation go on, or stops it; frees `navegacao`. */
void zerezi_navegador_decidir(ZereziNavegacao* navegacao, int admitir);
/* Saves the download at the absolute path `caminho`, or cancels it when
   NULL; frees `baixa`. */
void zerezi_navegador_salvar(ZereziBaixa* baixa, const char* caminho);

#ifdef __cplusplus
}
#endif
