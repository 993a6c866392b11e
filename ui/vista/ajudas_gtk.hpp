#pragma once
// Small GTK chores that screens repeat.
#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;
typedef struct _cairo cairo_t;
typedef struct _GdkPixbuf GdkPixbuf;

namespace zerezi::gtk {

// Runs `f` on every "clicked" of `botao`; `f` lives as long as the button.
void aoClicar(GtkWidget* botao, std::function<void()> f);
// Sets a label's text only when it changed (no relayout otherwise).
void definirTexto(GtkWidget* rotulo, const std::string& texto);
// The whole text of an entry or a text view.
std::string textoDoCampo(GtkWidget* campo);
// Destroys every child of a container.
void esvaziar(GtkWidget* caixa);
// Moves `filho` into the box `lugar`, filling it, keeping it alive on the way.
void mudarDeLugar(GtkWidget* filho, GtkWidget* lugar);
// A page's loading mark: a running 32 × 32 spinner named `nome`, announced
// as `nomeAcessivel` (already translated) when given. Callers place it.
GtkWidget* giroDeCarregamento(const char* nome, const char* nomeAcessivel = nullptr);
// Sets `texto` as the tooltip, drawn broken anywhere within 70 characters a
// line, so an unbroken path or address stays on the screen.
void dicaQueQuebra(GtkWidget* w, const std::string& texto);
// An icon-only button: its tooltip is also its accessible name.
GtkWidget* botaoDeIcone(const char* icone, const char* nome, const char* dica);
// A flat button holding a row: a menu-sized icon and a label filling the
// rest, left aligned; `rotulo` receives the label when asked for. Callers add
// what follows the text to the row (`gtk_bin_get_child` of the button).
GtkWidget* botaoDeLinha(const char* nome, const char* icone, const std::string& texto, GtkWidget** rotulo = nullptr);
// Shows and selects a day (`mes` 1..12) in a GtkCalendar. GTK keeps the
// selected day across a month change, so going from the 31st to a shorter
// month leaves a day its grid lacks and the next selection trips on it: the
// 1st, which every month has, is selected first.
void mostrarDiaNoCalendario(GtkWidget* calendario, int ano, int mes, int dia);
// Adds a style sheet to the default screen above the theme; false when there is no screen yet.
bool instalarCss(const char* css, int acimaDoAplicativo = 0);
// The application asked the toolkit for its dark variant.
bool temaEscuro();
// The theme draws `w`'s text light, whatever the preference says.
bool textoClaro(GtkWidget* w);
// A new closed sub-path: the rectangle at (x, y), `l` wide and `a` high, with corners of radius `r`.
void retanguloArredondado(cairo_t* cr, double x, double y, double l, double a, double r);
// Paints `imagem` scaled to cover the `l` x `a` box at the origin, centred;
// the caller's clip crops what overflows.
void pintarCobrindo(cairo_t* cr, GdkPixbuf* imagem, double l, double a);
// A vertically scrolling area packed into `caixa`, holding a column at
// least `larguraMinima` wide centred across it; returns the column.
GtkWidget* colunaRolavelCentrada(GtkWidget* caixa, int espacamento, int larguraMinima);
// A text view asks for the height of its lines as last laid out: in the
// font it had when made (before its classes gave it one) and at the width
// it was last given. Both are mended only while it is allocated, where GTK
// drops the new height, so the view stood short or tall until something
// else laid it out. Call once its classes are set: it takes their font now
// and, after an allocation that changed its height, asks again in the same
// layout phase, so the frame is painted at the new height.
void alturaDoTextoEmDia(GtkWidget* vistaDeTexto);
// A scrolled list that keeps its end in view (the chat following its
// answer) says so, so that content made in steps starts from its end.
void marcarQueSegueOFim(GtkWidget* rolagem, bool segue);
bool segueOFim(GtkWidget* rolagem);

} // namespace zerezi::gtk
