#pragma once
/* The entry of the terminal-emulator plug-in (VTE), opened with dlopen the
   first time a terminal is shown, so that VTE and what it pulls in are not in
   the process of a session that never opens one. Every call runs on the main
   loop. */
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZEREZI_TERMINAL_VTE_VERSAO 1

typedef struct _GtkWidget GtkWidget;

/* What the person typed (or pasted): UTF-8, `tamanho` bytes. */
typedef void (*ZereziVteDigitou)(void* dados, const char* texto, size_t tamanho);
/* The grid took a new size. */
typedef void (*ZereziVteRedimensionou)(void* dados, int colunas, int linhas);
/* The visible text changed (coalesced by VTE). */
typedef void (*ZereziVteMudou)(void* dados);

typedef struct {
  unsigned int frente, fundo, cursor, selecao; /* 0xAARRGGBB */
  unsigned int paleta[16];
} ZereziVteCores;

typedef struct {
  /* A new terminal widget (a floating reference): 80 x 24, `rolagem` lines of
     scrollback, block cursor, "monospace 13" at 1.2 line height, an inner
     margin of `margem` pixels. */
  GtkWidget* (*criar)(long rolagem, int margem, ZereziVteDigitou digitou, ZereziVteRedimensionou redimensionou,
                      ZereziVteMudou mudou, void* dados);
  void (*escrever)(GtkWidget* terminal, const char* texto, size_t tamanho);
  /* Back to the first state, without the scrollback, cursor at the top left. */
  void (*limpar)(GtkWidget* terminal);
  int (*colunas)(GtkWidget* terminal);
  int (*linhas)(GtkWidget* terminal);
  /* The buffer's rows as indices: the first one kept and the cursor's. */
  long (*primeiraLinha)(GtkWidget* terminal);
  long (*linhaDoCursor)(GtkWidget* terminal);
  /* The text of rows [de, ate], one line break after each; g_free it. */
  char* (*texto)(GtkWidget* terminal, long de, long ate);
  /* The cell under a point of the widget; 0 when outside the grid. */
  int (*celula)(GtkWidget* terminal, double x, double y, long* linha, long* coluna);
  void (*definirCores)(GtkWidget* terminal, const ZereziVteCores* cores);
  /* Forgets the callbacks: their receiver is gone. */
  void (*soltar)(GtkWidget* terminal);
} ZereziTerminalVte;

typedef const ZereziTerminalVte* (*ZereziTerminalVteEntrada)(int versao);

/* The table for `versao`, NULL when this plug-in has another. */
const ZereziTerminalVte* zerezi_terminal_vte_entrada(int versao);

#ifdef __cplusplus
}
#endif
