#pragma once
// The site-chat editor as its panels see it: the working copy of the advanced
// block, the text buffers the editor owns, and the form pieces every panel
// builds with. A change runs the editor's refresh, which brings every
// dependent control and the preview up to date without rebuilding what holds
// typing (text fields keep their focus and text).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkEntryBuffer GtkEntryBuffer;
typedef struct _GtkTextBuffer GtkTextBuffer;

namespace zerezi::chat_do_site {

class EditorDoChatSite {
public:
  EditorDoChatSite();
  ~EditorDoChatSite();
  EditorDoChatSite(const EditorDoChatSite&) = delete;
  EditorDoChatSite& operator=(const EditorDoChatSite&) = delete;

  // The advanced block (prechat, notificacoes, identidade, departamentos,
  // roteamento, paginas, webhooks), a deep copy of the record's.
  nlohmann::ordered_json avancado = nlohmann::ordered_json::object();
  // The chat's id; set by the first successful save of a new chat.
  std::optional<std::string> id;
  // The page; dialogs and notices hang on it. Null once it is gone.
  GtkWidget* raiz = nullptr;
  bool salvando = false;

  // Text controllers the panels show and the save reads back.
  GtkEntryBuffer* silencioInicio;
  GtkEntryBuffer* silencioFim;
  GtkTextBuffer* consentimento;
  GtkTextBuffer* paginasPermitidas;
  GtkTextBuffer* paginasBloqueadas;

  // The page is still shown (asynchronous steps check it after each wait).
  bool aberto() const;

  // The editor's refresh: every refresher registered below, then `aoMudar`
  // (the editor's own: the preview and its dependent rows).
  void atualizar();
  std::function<void()> aoMudar;

  // `f` runs at every atualizar() while `dono` exists.
  void aoAtualizar(GtkWidget* dono, std::function<void()> f);
  // A box whose children `construir` makes now and again at every
  // atualizar(). Only for what holds no typing: its children are destroyed.
  GtkWidget* caixaViva(std::function<void(GtkWidget* caixa)> construir);

private:
  struct Refrescos;
  std::shared_ptr<Refrescos> r_;
};

// A field's caption over its control: muted, wrapping, left aligned.
GtkWidget* rotuloDoCampo(const std::string& texto);

// A section heading, already translated, in bold with space around it.
GtkWidget* secao(const std::string& traduzido);

// A collapsible panel, collapsed at first: a round leading icon, the title
// (translated here), and under it `resumo()` when not empty, kept up to date.
// Its name is `chave`, else "chat-site-v2-" followed by the source title.
GtkWidget* expansao(EditorDoChatSite& e, const std::string& titulo, GtkWidget* filhos, const char* icone,
                    std::string chave = {}, std::function<std::string()> resumo = {});

// A switch row titled with the translated `titulo`, on only while the value
// at `onde` in the advanced block is exactly true; toggling writes the
// boolean there and refreshes. It follows changes made by others.
GtkWidget* interruptor(EditorDoChatSite& e, const std::string& titulo, const nlohmann::json::json_pointer& onde,
                       const std::string& chave = {});
// The same switch over any value: `ler` at every refresh, `escrever` on a toggle.
GtkWidget* interruptor(EditorDoChatSite& e, const std::string& titulo, std::function<bool()> ler,
                       std::function<void(bool)> escrever, const std::string& chave = {});

// A full-width labelled choice list: label and option labels translated, in
// the given order; a current value that is none of the options shows the
// first while the block keeps its value. A pick runs `aoMudar` and refreshes;
// an empty pick is ignored. `atual` is read again at every refresh.
GtkWidget* opcoes(EditorDoChatSite& e, const std::string& rotulo, std::function<std::string()> atual,
                  std::vector<std::pair<std::string, std::string>> valoresERotulos,
                  std::function<void(const std::string&)> aoMudar, const std::string& chave = {});
// The same with the label and the option labels already in the person's
// language (names that are never translated, such as languages).
GtkWidget* opcoesProntas(EditorDoChatSite& e, const std::string& rotuloTraduzido, std::function<std::string()> atual,
                         std::vector<std::pair<std::string, std::string>> valoresERotulos,
                         std::function<void(const std::string&)> aoMudar, const std::string& chave = {});

// A labelled one-line field on `buffer`; the label and hint translated.
GtkWidget* campoDeTexto(GtkEntryBuffer* buffer, const std::string& rotulo, const std::string& dica = {},
                        const std::string& chave = {});
// A labelled text box on `buffer`, `minimo` to `maximo` lines high.
GtkWidget* caixaDeTexto(GtkTextBuffer* buffer, const std::string& rotulo, int minimo, int maximo,
                        const std::string& chave = {});

std::string textoDe(GtkEntryBuffer* buffer);
std::string textoDe(GtkTextBuffer* buffer);
void definirTexto(GtkTextBuffer* buffer, const std::string& texto);

// The lines of `texto`, trimmed, empty ones left out; order and repeats kept.
std::vector<std::string> linhas(std::string_view texto);
// "Ligado" or "Desligado", translated.
std::string ligado(bool valor);

} // namespace zerezi::chat_do_site
