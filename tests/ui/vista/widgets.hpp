#pragma once
// Finding widgets by their names, and an engine stand-in with a real view box.
#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "motor/entrada.hpp"

namespace teste {

// The first widget named `nome` under `raiz` (itself included), internal
// children too.
GtkWidget* achar(GtkWidget* raiz, const std::string& nome);
std::vector<GtkWidget*> todos(GtkWidget* raiz, const std::function<bool(GtkWidget*)>& filtro);
std::string textoDe(GtkWidget* rotulo);
// Whether a top notice under `raiz` reads `texto`.
bool mostraAviso(GtkWidget* raiz, const std::string& texto);
// The controls under `raiz` (buttons of every kind, switches, entries, combo
// boxes, scales, editable text views), shown or not, that a screen reader
// would read wrongly in the current interface language: no name, a bare
// symbol ("●"), GTK's own English word for an icon ("Close"), or a text the
// translation tables give to another language and not to this one (an
// untranslated Portuguese text under English, an English one under
// Portuguese). Each as "<widget name> reads <what it reads>".
std::vector<std::string> controlesMalNomeados(GtkWidget* raiz);
// The same walk over pages built in Portuguese first, then in other
// languages: a control whose name is unchanged from Portuguese was never
// translated, unless the tables give that language the same text ("Auto").
// Controls are matched by their widget names.
class NomesNosIdiomas {
public:
  std::vector<std::string> malNomeados(GtkWidget* raiz);

private:
  std::map<std::string, std::set<std::string>> emPortugues_;
};
// The interface in `codigo` ("en", ...) while it lives, Portuguese after.
struct NoIdioma {
  explicit NoIdioma(const char* codigo);
  ~NoIdioma();
  NoIdioma(const NoIdioma&) = delete;
  NoIdioma& operator=(const NoIdioma&) = delete;
};
// The last toplevel window named `nome`, or none.
GtkWidget* janelaChamada(const std::string& nome);
// Hands what the queue row handle `alca` gives a drag to the row `destino` as
// a drop, through a selection of the test's own (a real drag needs a
// pointer); false when the handle gave nothing.
bool arrastarPara(GtkWidget* alca, GtkWidget* destino);
// Hands `caminhos` to the drop zone `zona` as files dropped from the desktop
// (a uri list through a selection of the test's own); false when no list
// could be made.
bool soltarArquivosEm(GtkWidget* zona, const std::vector<std::string>& caminhos);
// The first mapped widget named `nome` inside an open dropdown.
GtkWidget* acharNasJanelas(const std::string& nome);
// The first mapped widget named `nome` in any visible window: the pages,
// their panels and their dialogs.
GtkWidget* naTela(const std::string& nome);
// Waits up to 20 s for it; none after.
GtkWidget* esperarNaTela(const std::string& nome);
// Waits up to 20 s for it to be there and sensitive (the work before it has
// let it go), then presses it, or activates it when it is not a button;
// false when it never was.
bool clicarNaTela(const std::string& nome);
// A press and release of `botao` at (x, y) on `janela`, as the pointer
// would send them.
void apertarNaJanela(GdkWindow* janela, double x, double y, guint botao = 1);
// Repeats `gesto` until a menu attached to `ancora` is on screen, and returns
// it (or none after `limite`): a grab held for a moment by another program on
// the display makes a popup fail, which a person would answer with a second
// click.
GtkWidget* menuAbertoPor(GtkWidget* ancora, const std::function<void()>& gesto, int limiteMs = 15000);
// Saves a picture of `janela` as `arquivo` inside the folder the environment
// variable `variavel` names, once drawn; nothing when it is unset.
void fotografar(GtkWidget* janela, const char* variavel, const std::string& arquivo);

// A PNG of `largura` x `altura` pixels in one colour (0xRRGGBBAA), as a
// picture a person picks or a service sends; with an alpha channel when asked.
std::string pngDeUmaCor(int largura, int altura, guint32 cor, bool alfa = false);

class AplicativoDeTeste final : public motor::Aplicativo {
public:
  AplicativoDeTeste();
  ~AplicativoDeTeste() override;
  const std::vector<std::string>& argumentos() const override { return args_; }
  GtkWidget* conteudo() override { return bin_; }
  motor::Mensageiro mensageiro() override { return {}; }
  void aposOProximoQuadro(std::function<void()> f) override;

  GtkWidget* janela() const { return janela_; }

private:
  std::vector<std::string> args_;
  GtkWidget* janela_;
  GtkWidget* bin_;
};

} // namespace teste
