#include "ui/projeto_painel/menu_arquivo_desktop.hpp"

#include <gtk/gtk.h>

#include <filesystem>
#include <stdexcept>

#include "app/chat/cartoes/entrega_da_tarefa.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "base/fluxo.hpp"
#include "core/documentos/documentos.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/menus/largura.hpp"

namespace zerezi {

namespace {

// The file as the file managers take a copied file: its address, and the
// same marked as a copy.
void copiarArquivo(GtkWidget* contexto, const std::string& caminho) {
  gchar* uri = g_filename_to_uri(caminho.c_str(), nullptr, nullptr);
  if (!uri) return;
  static const GtkTargetEntry alvos[] = {{const_cast<gchar*>("x-special/gnome-copied-files"), 0, 0},
                                         {const_cast<gchar*>("text/uri-list"), 0, 1},
                                         {const_cast<gchar*>("UTF8_STRING"), 0, 2}};
  GtkClipboard* c = gtk_widget_get_clipboard(contexto, GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_with_data(
      c, alvos, G_N_ELEMENTS(alvos),
      [](GtkClipboard*, GtkSelectionData* s, guint info, gpointer d) {
        const std::string uri = static_cast<const char*>(d);
        const std::string texto = info == 0 ? "copy\n" + uri : info == 1 ? uri + "\r\n" : uri;
        gtk_selection_data_set(s, gtk_selection_data_get_target(s), 8, reinterpret_cast<const guchar*>(texto.data()),
                               int(texto.size()));
      },
      [](GtkClipboard*, gpointer d) { g_free(d); }, uri);
}

// Whether the widget that opened the menu still exists, across waits.
struct Fraca {
  GWeakRef r;
  explicit Fraca(GtkWidget* w) { g_weak_ref_init(&r, w); }
  ~Fraca() { g_weak_ref_clear(&r); }
  Fraca(const Fraca&) = delete;
  Fraca& operator=(const Fraca&) = delete;
  bool naTela() {
    auto* w = static_cast<GtkWidget*>(g_weak_ref_get(&r));
    if (!w) return false;
    const bool ok = aindaNaTela(w);
    g_object_unref(w);
    return ok;
  }
};

} // namespace

base::Tarefa<void> menuArquivoDesktop(AppState& estado, GtkWidget* contexto, largura::Ponto posicao, std::string nome,
                                      std::function<std::string()> caminho) {
  Fraca fraca(contexto);
  const std::int64_t conta = nucleo(estado).store.geracaoDaConta();
  auto segue = [&] { return fraca.naTela() && nucleo(estado).store.geracaoDaConta() == conta; };
  std::vector<largura::ItemNoPonteiro<std::string>> itens{
      {"document-open-symbolic", false, t("Abrir"), "abrir"},
      {"folder-open-symbolic", false, t("Mostrar na pasta"), "pasta"},
      {"edit-copy-symbolic", false, t("Copiar arquivo"), "copiar"},
      {"document-save-as-symbolic", false, t("Salvar como"), "salvar"},
  };
  auto escolha = co_await largura::menuNoPonteiro<std::string>(contexto, posicao, std::move(itens));
  if (!escolha || !segue()) co_return;
  const std::string arquivo = caminho ? caminho() : std::string();
  if (arquivo.empty()) co_return;
  std::optional<std::string> falha;
  if (*escolha == "abrir") {
    try {
      co_await AberturaDeUrls::instance().abrirArquivo(arquivo);
    } catch (const std::exception& e) {
      falha = e.what();
    }
  } else if (*escolha == "pasta") {
    const std::string pasta = std::filesystem::path(arquivo).parent_path().string();
    if (cartoes::abrirPasta(pasta, cartoes::lancarDesanexado) != cartoes::AberturaDaPasta::aberta)
      falha = t("Não foi possível abrir a pasta.");
  } else if (*escolha == "copiar") {
    copiarArquivo(contexto, arquivo);
  } else if (*escolha == "salvar") {
    co_await baixarArquivo(estado, contexto, arquivo, Documentos::mimeDe(nome), nome);
  }
  if (falha && segue()) avisarNoTopo(contexto, AvisoNoTopo{.texto = *falha});
}

} // namespace zerezi
