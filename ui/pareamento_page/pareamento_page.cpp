#include "ui/pareamento_page/pareamento_page.hpp"

#include <atk/atk.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/tarefa.hpp"
#include "core/pareamento/pareamento.hpp"
#include "core/pareamento/rendezvous.hpp"
#include "data/preferencias/cofre_seguro.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/desenho_do_qr.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace pareamento_page {

base::Tarefa<Aplicado> aplicarPacote(AppState& estado, Pacote pacote, ConfirmarTroca confirmar) {
  Aplicado r;
  auto& lista = provedoresEMotores(estado);
  const std::string id = pacote.provedor.id();
  std::optional<ProviderProfile> aqui;
  for (const auto& p : lista.providers)
    if (p.id() == id) aqui = p;
  if (aqui && confirmar) {
    auto pergunta = confirmar(*aqui, pacote.provedor);
    if (!co_await std::move(pergunta)) {
      r.recusado = true;
      co_return r;
    }
  }
  // A packet without a key says only that the sender has none; the key kept
  // here still belongs to the same provider at the same address. At another
  // address it would be sent to a server it was never meant for.
  std::optional<std::string> chave;
  if (!pacote.chave.empty()) chave = pacote.chave;
  else if (!aqui || aqui->baseUrl != pacote.provedor.baseUrl) chave = std::string();
  try {
    auto salvar = lista.saveProvider(pacote.provedor, chave);
    co_await std::move(salvar);
  } catch (const CofreIndisponivel&) {
    r.erro = t("O cofre de senhas do sistema não respondeu — a chave não foi guardada.");
    co_return r;
  }
  auto ativar = lista.setActiveProvider(id);
  co_await std::move(ativar);
  r.salvo = true;
  if (pacote.chave.empty()) {
    // A keyring that stops answering here leaves "no key" unsaid: it may hold one.
    try {
      auto guardada = lista.keyOf(id);
      r.semChave = (co_await std::move(guardada)).empty();
    } catch (const ErroDoCofre&) {
    }
  }
  for (auto& p : lista.providers) {
    if (p.id() != id) continue;
    try {
      auto modelos = lista.fetchModels(&p);
      co_await std::move(modelos);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      // The list of models comes again when the provider is next opened.
    }
    break;
  }
  co_return r;
}

} // namespace pareamento_page

namespace {

using namespace pareamento_page;

constexpr std::int64_t kVidaDoCodigoMs = 30000;
constexpr std::int64_t kVidaDoQrMs = 60000;
constexpr int kLadoDoQr = 340;
constexpr const char* kCorDoErro = "@error_color";
constexpr const char* kCorDoSucesso = "#2E9D5B";
constexpr const char* kCorSecundaria = "alpha(@theme_fg_color, 0.65)";

std::string semFalha() { return t("Não consegui falar com o servidor de pareamento."); }

// The page's notice: an icon in `cor` beside the text, on a tint of `cor`.
GtkWidget* aviso(const char* nome, const char* icone, const std::string& texto, const char* cor = kCorSecundaria) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_name(caixa, nome);
  estiloLocal(caixa, std::string("padding: 10px 12px; border-radius: 12px; background-color: alpha(") + cor +
                         ", 0.10);");
  GtkWidget* img = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON);
  gtk_image_set_pixel_size(GTK_IMAGE(img), 18);
  gtk_widget_set_valign(img, GTK_ALIGN_START);
  estiloLocal(img, std::string("color: ") + cor + ";");
  gtk_box_pack_start(GTK_BOX(caixa), img, FALSE, FALSE, 0);
  GtkWidget* r = gtk_label_new(texto.c_str());
  gtk_widget_set_name(r, (std::string(nome) + "-texto").c_str());
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_selectable(GTK_LABEL(r), FALSE);
  estiloLocal(r, "font-size: 12.5pt;");
  gtk_box_pack_start(GTK_BOX(caixa), r, TRUE, TRUE, 0);
  return caixa;
}

GtkWidget* espera(const char* nome) {
  GtkWidget* s = gtk_spinner_new();
  gtk_widget_set_name(s, nome);
  gtk_spinner_start(GTK_SPINNER(s));
  gtk_widget_set_size_request(s, 28, 28);
  gtk_widget_set_halign(s, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_top(s, 18);
  gtk_widget_set_margin_bottom(s, 18);
  atk_object_set_name(gtk_widget_get_accessible(s), t("Carregando"));
  return s;
}

GtkWidget* texto(const char* nome, const std::string& s, const char* css = "") {
  GtkWidget* r = gtk_label_new(s.c_str());
  gtk_widget_set_name(r, nome);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  if (*css) estiloLocal(r, css);
  return r;
}

// Two linked toggle buttons; `aoEscolher` gets the index pressed.
GtkWidget* segmentos(const char* nome, const std::vector<std::pair<std::string, const char*>>& opcoes, int escolhida,
                     std::function<void(int)> aoEscolher) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(caixa, nome);
  gtk_widget_set_halign(caixa, GTK_ALIGN_CENTER);
  gtk_style_context_add_class(gtk_widget_get_style_context(caixa), GTK_STYLE_CLASS_LINKED);
  GSList* grupo = nullptr;
  auto* f = new std::function<void(int)>(std::move(aoEscolher));
  g_object_set_data_full(G_OBJECT(caixa), "zerezi-segmentos", f,
                         [](gpointer p) { delete static_cast<std::function<void(int)>*>(p); });
  for (std::size_t i = 0; i < opcoes.size(); ++i) {
    GtkWidget* b = gtk_radio_button_new_with_label(grupo, opcoes[i].first.c_str());
    grupo = gtk_radio_button_get_group(GTK_RADIO_BUTTON(b));
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(b), FALSE);
    gtk_widget_set_name(b, (std::string(nome) + "-" + std::to_string(i)).c_str());
    gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(opcoes[i].second, GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
    if (int(i) == escolhida) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), TRUE);
    g_object_set_data(G_OBJECT(b), "zerezi-indice", GINT_TO_POINTER(int(i)));
    g_signal_connect(b, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                       if (!gtk_toggle_button_get_active(b)) return;
                       const int i = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "zerezi-indice"));
                       // Run after the signal: the handler may rebuild this very switch.
                       auto* f = static_cast<std::function<void(int)>*>(d);
                       (*f)(i);
                     }),
                     f);
    gtk_box_pack_start(GTK_BOX(caixa), b, FALSE, FALSE, 0);
  }
  return caixa;
}

// Replaces what `lugar` holds with `filho`.
void trocar(GtkWidget* lugar, GtkWidget* filho) {
  gtk::esvaziar(lugar);
  gtk_box_pack_start(GTK_BOX(lugar), filho, FALSE, FALSE, 0);
  gtk_widget_show_all(lugar);
}

// ---- sending ----

struct Enviar {
  explicit Enviar(AppState& e) : estado(e) {}
  ~Enviar() {
    if (relogio) g_source_remove(relogio);
    if (aoEscolher) g_source_remove(aoEscolher);
    // The box of the code shown goes with the page.
    if (caixa) base::disparar(rv.apagar(*caixa), "apagar a caixa de pareamento");
    std::fill(chave.begin(), chave.end(), '\0');
  }

  AppState& estado;
  GtkWidget* lugar = nullptr; // the side's box
  GtkWidget* vista = nullptr; // where the code or the QR is drawn
  GtkWidget* contagem = nullptr;
  GtkWidget* anel = nullptr;

  std::optional<ProviderProfile> selecionado;
  std::string chave;
  bool carregando = true;
  int aba = 0;
  std::optional<std::string> codigo, caixa;
  std::optional<std::int64_t> tempoDoCodigo;
  bool girandoCodigo = false;
  std::optional<std::string> erroDoCodigo;
  std::optional<std::string> textoDoQr;
  std::optional<std::int64_t> tempoDoQr;
  bool girandoQr = false;
  std::optional<std::string> erroDoQr;
  guint relogio = 0;
  guint aoEscolher = 0;
  std::string escolhido;
  // Declared before the scope: the tasks that use it end first.
  Rendezvous rv;
  base::EscopoDeTarefas escopo;

  std::int64_t restaCodigo() const {
    return tempoDoCodigo && codigo ? kVidaDoCodigoMs - (Pareamento::agoraMs() - *tempoDoCodigo) : 0;
  }
  std::int64_t restaQr() const {
    return tempoDoQr && textoDoQr ? kVidaDoQrMs - (Pareamento::agoraMs() - *tempoDoQr) : 0;
  }
  std::optional<Pacote> montarPacote() const {
    if (!selecionado) return std::nullopt;
    return Pacote::deProvedor(*selecionado, chave, nucleo(estado).store.localName());
  }

  void iniciar() {
    const auto& lista = provedoresEMotores(estado).providers;
    if (!lista.empty()) selecionado = lista.front();
    relogio = g_timeout_add(1000, +[](gpointer d) -> gboolean {
      static_cast<Enviar*>(d)->tique();
      return G_SOURCE_CONTINUE;
    }, this);
    escopo.disparar(carregarChave(), "ler a chave do provedor");
  }

  base::Tarefa<void> carregarChave() {
    if (!selecionado) {
      carregando = false;
      mostrar();
      co_return;
    }
    auto ler = provedoresEMotores(estado).keyOf(selecionado->id());
    std::string k = co_await std::move(ler);
    std::fill(chave.begin(), chave.end(), '\0');
    chave = std::move(k);
    carregando = false;
    mostrar();
    if (aba == 0) escopo.disparar(girarCodigo(), "gerar um código de pareamento");
    else escopo.disparar(girarQr(), "gerar um QR de pareamento");
  }

  void escolher(const std::string& id) {
    for (const auto& p : provedoresEMotores(estado).providers)
      if (p.id() == id) selecionado = p;
    carregando = true;
    codigo.reset();
    textoDoQr.reset();
    tempoDoCodigo.reset();
    tempoDoQr.reset();
    if (caixa) base::disparar(rv.apagar(*caixa), "apagar a caixa de pareamento");
    caixa.reset();
    mostrar();
    escopo.disparar(carregarChave(), "ler a chave do provedor");
  }

  void trocarAba(int nova) {
    aba = nova;
    mostrarVista();
    if (carregando) return;
    if (aba == 0 && !codigo) escopo.disparar(girarCodigo(), "gerar um código de pareamento");
    if (aba == 1 && !textoDoQr) escopo.disparar(girarQr(), "gerar um QR de pareamento");
  }

  void tique() {
    if (aba == 0 && codigo && !girandoCodigo && restaCodigo() < 0)
      escopo.disparar(girarCodigo(), "gerar um código de pareamento");
    if (aba == 1 && textoDoQr && !girandoQr && restaQr() < 0) escopo.disparar(girarQr(), "gerar um QR de pareamento");
    mostrarContagem();
  }

  base::Tarefa<void> girarCodigo() {
    auto pacote = montarPacote();
    if (!pacote || girandoCodigo) co_return;
    girandoCodigo = true;
    erroDoCodigo.reset();
    mostrarVista();
    const std::optional<std::string> anterior = caixa;
    try {
      for (int tentativa = 0;; ++tentativa) {
        std::string novo = Pareamento::novoCodigo();
        auto cifrar = Pareamento::cifrar(*pacote, novo);
        std::string selado = co_await std::move(cifrar);
        auto derivar = Pareamento::idDaCaixa(novo);
        std::string id = co_await std::move(derivar);
        bool tomado = false;
        try {
          auto publicar = rv.publicar(std::move(selado), id);
          co_await std::move(publicar);
        } catch (const RendezvousErro& e) {
          // A box id already in use: another code, at most four in all.
          if ((e.tipo() == "pairing_id_taken" || e.status() == 409) && tentativa < 3) tomado = true;
          else throw;
        }
        if (tomado) continue;
        codigo = std::move(novo);
        caixa = std::move(id);
        tempoDoCodigo = Pareamento::agoraMs();
        if (anterior) base::disparar(rv.apagar(*anterior), "apagar a caixa de pareamento");
        break;
      }
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const PareamentoErro& e) {
      erroDoCodigo = e.mensagem();
    } catch (const std::exception&) {
      erroDoCodigo = semFalha();
    }
    girandoCodigo = false;
    mostrarVista();
  }

  base::Tarefa<void> girarQr() {
    auto pacote = montarPacote();
    if (!pacote || girandoQr) co_return;
    girandoQr = true;
    erroDoQr.reset();
    mostrarVista();
    try {
      std::string novo = Pareamento::novoCodigo();
      auto cifrar = Pareamento::cifrar(*pacote, novo);
      std::string selado = co_await std::move(cifrar);
      std::string qr = Pareamento::textoDoQr(novo, selado);
      if (qr.size() > kMaiorTextoDoQr) {
        textoDoQr.reset();
        erroDoQr = t("Este provedor não cabe num QR (a instrução de sistema é longa demais). Use o código digitado.");
      } else {
        textoDoQr = std::move(qr);
        tempoDoQr = Pareamento::agoraMs();
      }
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const PareamentoErro& e) {
      erroDoQr = e.mensagem();
    } catch (const std::exception&) {
      erroDoQr = semFalha();
    }
    girandoQr = false;
    mostrarVista();
  }

  void mostrar();
  void mostrarVista();
  void mostrarContagem();
  GtkWidget* codigoNaTela();
  GtkWidget* qrNaTela();
};

void Enviar::mostrar() {
  vista = contagem = anel = nullptr;
  gtk::esvaziar(lugar);
  if (carregando) {
    gtk_box_pack_start(GTK_BOX(lugar), espera("pareamento-carregando"), FALSE, FALSE, 0);
  } else if (!selecionado) {
    gtk_box_pack_start(GTK_BOX(lugar),
                       aviso("pareamento-sem-provedor", "dialog-information-symbolic",
                             t("Não há provedor configurado neste aparelho para enviar.")),
                       FALSE, FALSE, 0);
  } else {
    GtkWidget* rotulo = texto("pareamento-provedor-rotulo", t("Provedor a enviar"), "font-weight: 600;");
    gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
    gtk_box_pack_start(GTK_BOX(lugar), rotulo, FALSE, FALSE, 0);
    GtkWidget* combo = gtk_combo_box_text_new();
    gtk_widget_set_name(combo, "pareamento-provedor");
    for (const auto& p : provedoresEMotores(estado).providers)
      gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(combo), p.id().c_str(), p.name.c_str());
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(combo), selecionado->id().c_str());
    if (GtkWidget* celula = gtk_bin_get_child(GTK_BIN(combo)); celula && GTK_IS_CELL_LAYOUT(celula)) {
      GList* cs = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(combo));
      for (GList* c = cs; c; c = c->next) g_object_set(c->data, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
      g_list_free(cs);
    }
    atk_object_set_name(gtk_widget_get_accessible(combo), t("Provedor a enviar"));
    g_signal_connect(combo, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer d) {
                       const char* id = gtk_combo_box_get_active_id(c);
                       auto* s = static_cast<Enviar*>(d);
                       if (!id || (s->selecionado && s->selecionado->id() == id)) return;
                       // After the signal: choosing rebuilds the drop-down itself.
                       s->escolhido = id;
                       if (!s->aoEscolher)
                         s->aoEscolher = g_idle_add(+[](gpointer d) -> gboolean {
                           auto* s = static_cast<Enviar*>(d);
                           s->aoEscolher = 0;
                           s->escolher(s->escolhido);
                           return G_SOURCE_REMOVE;
                         }, s);
                     }),
                     this);
    gtk_box_pack_start(GTK_BOX(lugar), combo, FALSE, FALSE, 0);
    if (chave.empty())
      gtk_box_pack_start(GTK_BOX(lugar),
                         aviso("pareamento-sem-chave", "dialog-warning-symbolic",
                               t("Este provedor não tem chave salva neste aparelho. Vai passar só a configuração — no "
                                 "celular será preciso colar a chave."),
                               kCorDoErro),
                         FALSE, FALSE, 0);
    GtkWidget* abas = segmentos("pareamento-aba",
                                {{t("Código"), "input-keyboard-symbolic"}, {t("QR code"), "view-grid-symbolic"}}, aba,
                                [this](int i) {
                                  if (i != aba) trocarAba(i);
                                });
    gtk_widget_set_margin_top(abas, 6);
    gtk_box_pack_start(GTK_BOX(lugar), abas, FALSE, FALSE, 0);
    vista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_widget_set_name(vista, "pareamento-vista");
    gtk_box_pack_start(GTK_BOX(lugar), vista, FALSE, FALSE, 0);
    mostrarVista();
  }
  gtk_widget_show_all(lugar);
}

void Enviar::mostrarVista() {
  if (!vista) return;
  contagem = anel = nullptr;
  trocar(vista, aba == 0 ? codigoNaTela() : qrNaTela());
  mostrarContagem();
}

void Enviar::mostrarContagem() {
  if (!contagem) return;
  if (aba == 0) {
    const auto s = std::clamp<std::int64_t>(restaCodigo() / 1000, 0, 30);
    gtk::definirTexto(contagem, std::string(t("Troca em")) + " " + std::to_string(s) + "s");
  } else {
    const auto s = std::clamp<std::int64_t>(restaQr() / 1000, 0, 60);
    gtk::definirTexto(contagem, std::string(t("Vale por mais")) + " " + std::to_string(s) + "s");
  }
  if (anel) gtk_widget_queue_draw(anel);
}

GtkWidget* Enviar::codigoNaTela() {
  GtkWidget* col = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  if (erroDoCodigo) {
    gtk_box_pack_start(GTK_BOX(col), aviso("pareamento-erro-codigo", "dialog-error-symbolic", *erroDoCodigo, kCorDoErro),
                       FALSE, FALSE, 0);
    GtkWidget* b = gtk_button_new_with_label(t("Tentar de novo"));
    gtk_widget_set_name(b, "pareamento-tentar-de-novo");
    gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name("view-refresh-symbolic", GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
    gtk_widget_set_halign(b, GTK_ALIGN_START);
    gtk_widget_set_sensitive(b, !girandoCodigo);
    gtk::aoClicar(b, [this] { escopo.disparar(girarCodigo(), "gerar um código de pareamento"); });
    gtk_box_pack_start(GTK_BOX(col), b, FALSE, FALSE, 0);
    return col;
  }
  if (!codigo) {
    gtk_box_pack_start(GTK_BOX(col), espera("pareamento-gerando-codigo"), FALSE, FALSE, 0);
    return col;
  }
  gtk_box_pack_start(GTK_BOX(col), texto("pareamento-digite", t("Digite este código no outro aparelho")), FALSE, FALSE,
                     0);
  GtkWidget* moldura = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  estiloLocal(moldura, "padding: 14px; border-radius: 14px; background-color: alpha(@theme_selected_bg_color, 0.12);");
  GtkWidget* c = texto("pareamento-codigo", Pareamento::formatar(*codigo),
                       "font-size: 34pt; font-weight: bold; letter-spacing: 5px; font-feature-settings: \"tnum\";");
  gtk_label_set_selectable(GTK_LABEL(c), TRUE);
  gtk_label_set_xalign(GTK_LABEL(c), 0.5);
  atk_object_set_name(gtk_widget_get_accessible(c), t("Código de pareamento"));
  gtk_box_pack_start(GTK_BOX(moldura), c, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(col), moldura, FALSE, FALSE, 0);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(linha, GTK_ALIGN_CENTER);
  anel = gtk_drawing_area_new();
  gtk_widget_set_name(anel, "pareamento-anel");
  gtk_widget_set_size_request(anel, 16, 16);
  gtk_widget_set_valign(anel, GTK_ALIGN_CENTER);
  g_signal_connect(anel, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer d) -> gboolean {
                     auto* s = static_cast<Enviar*>(d);
                     const double v = std::clamp(double(s->restaCodigo()) / 1000.0 / 30.0, 0.0, 1.0);
                     GdkRGBA cor;
                     gtk_style_context_get_color(gtk_widget_get_style_context(w), GTK_STATE_FLAG_NORMAL, &cor);
                     const double l = std::min(gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w));
                     cairo_set_line_width(cr, 2);
                     cairo_set_source_rgba(cr, cor.red, cor.green, cor.blue, 0.2);
                     cairo_arc(cr, l / 2, l / 2, l / 2 - 1.5, 0, 2 * M_PI);
                     cairo_stroke(cr);
                     cairo_set_source_rgba(cr, cor.red, cor.green, cor.blue, 0.9);
                     cairo_arc(cr, l / 2, l / 2, l / 2 - 1.5, -M_PI / 2, -M_PI / 2 + v * 2 * M_PI);
                     cairo_stroke(cr);
                     return TRUE;
                   }),
                   this);
  gtk_box_pack_start(GTK_BOX(linha), anel, FALSE, FALSE, 0);
  contagem = texto("pareamento-contagem", "");
  gtk_box_pack_start(GTK_BOX(linha), contagem, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(col), linha, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(col),
                     aviso("pareamento-nota-codigo", "changes-prevent-symbolic",
                           t("A chave sobe cifrada com este código, e o código não sai daqui. O servidor guarda um "
                             "bloco que ele mesmo não consegue abrir, e apaga assim que o outro aparelho recebe.")),
                     FALSE, FALSE, 0);
  return col;
}

GtkWidget* Enviar::qrNaTela() {
  GtkWidget* col = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  if (erroDoQr) {
    gtk_box_pack_start(GTK_BOX(col), aviso("pareamento-erro-qr", "dialog-error-symbolic", *erroDoQr, kCorDoErro), FALSE,
                       FALSE, 0);
    return col;
  }
  if (!textoDoQr) {
    gtk_box_pack_start(GTK_BOX(col), espera("pareamento-gerando-qr"), FALSE, FALSE, 0);
    return col;
  }
  gtk_box_pack_start(GTK_BOX(col), texto("pareamento-aponte", t("Aponte a câmera do outro aparelho para o desenho")),
                     FALSE, FALSE, 0);
  GtkWidget* moldura = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_halign(moldura, GTK_ALIGN_CENTER);
  estiloLocal(moldura, "background-color: #FFFFFF; border-radius: 14px; padding: 6px;");
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_name(area, "pareamento-qr");
  gtk_widget_set_size_request(area, kLadoDoQr, kLadoDoQr);
  atk_object_set_name(gtk_widget_get_accessible(area), t("QR code do provedor"));
  g_object_set_data_full(G_OBJECT(area), "zerezi-texto-do-qr", new std::string(*textoDoQr),
                         [](gpointer p) { delete static_cast<std::string*>(p); });
  g_signal_connect(area, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer) -> gboolean {
                     auto* s = static_cast<std::string*>(g_object_get_data(G_OBJECT(w), "zerezi-texto-do-qr"));
                     const double lado = std::min(gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w));
                     if (desenharQr(cr, *s, lado, 10)) return TRUE;
                     cairo_set_source_rgb(cr, 1, 1, 1);
                     cairo_paint(cr);
                     return FALSE;
                   }),
                   nullptr);
  if (cabeNumQr(*textoDoQr)) {
    gtk_box_pack_start(GTK_BOX(moldura), area, FALSE, FALSE, 0);
  } else {
    GtkWidget* sobre = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(sobre), area);
    GtkWidget* nao = texto("pareamento-qr-nao-cabe",
                           t("Este provedor não cabe num QR (a instrução de sistema é longa demais). Use o código "
                             "digitado."),
                           "color: #444444;");
    gtk_label_set_justify(GTK_LABEL(nao), GTK_JUSTIFY_CENTER);
    gtk_label_set_max_width_chars(GTK_LABEL(nao), 30);
    gtk_widget_set_halign(nao, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(nao, GTK_ALIGN_CENTER);
    gtk_overlay_add_overlay(GTK_OVERLAY(sobre), nao);
    gtk_box_pack_start(GTK_BOX(moldura), sobre, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(col), moldura, FALSE, FALSE, 0);
  contagem = texto("pareamento-contagem", "");
  gtk_box_pack_start(GTK_BOX(col), contagem, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(col),
                     aviso("pareamento-nota-qr", "network-offline-symbolic",
                           t("O QR não passa por servidor nenhum: a chave vai do desenho para a câmera. Ele vence "
                             "sozinho — QR de chave que vale para sempre é senha colada no monitor.")),
                     FALSE, FALSE, 0);
  return col;
}

// ---- receiving ----

struct Receber {
  explicit Receber(AppState& e) : estado(e) {}

  AppState& estado;
  GtkWidget* lugar = nullptr;
  GtkWidget* campo = nullptr;
  GtkWidget* botao = nullptr;
  GtkWidget* estadoDaBusca = nullptr; // busy indicator or button, errors, success
  bool ocupado = false;
  std::optional<std::string> erro, sucesso, semChave;
  base::EscopoDeTarefas escopo;

  std::string textoDoCampo() const { return campo ? gtk::textoDoCampo(campo) : std::string(); }

  void montar();
  void mostrar();
  void pedir() {
    if (ocupado || !Pareamento::codigoCompleto(Pareamento::normalizar(textoDoCampo()))) return;
    escopo.disparar(porCodigo(), "receber um provedor por código");
  }
  base::Tarefa<void> porCodigo();
};

void Receber::montar() {
  GtkWidget* rotulo = texto("pareamento-codigo-rotulo", t("Código do outro aparelho"), "font-weight: 600;");
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_box_pack_start(GTK_BOX(lugar), rotulo, FALSE, FALSE, 0);
  campo = gtk_entry_new();
  gtk_widget_set_name(campo, "pareamento-campo-codigo");
  gtk_entry_set_placeholder_text(GTK_ENTRY(campo), "ABCD-EFGH");
  gtk_entry_set_alignment(GTK_ENTRY(campo), 0.5);
  gtk_entry_set_input_hints(GTK_ENTRY(campo), GtkInputHints(GTK_INPUT_HINT_UPPERCASE_CHARS |
                                                             GTK_INPUT_HINT_NO_SPELLCHECK | GTK_INPUT_HINT_NO_EMOJI));
  estiloLocal(campo, "font-size: 22pt; font-weight: 600; letter-spacing: 3px;");
  atk_object_set_name(gtk_widget_get_accessible(campo), t("Código do outro aparelho"));
  g_signal_connect(campo, "changed", G_CALLBACK(+[](GtkEditable* ed, gpointer d) {
                     auto* s = static_cast<Receber*>(d);
                     const std::string agora = gtk_entry_get_text(GTK_ENTRY(ed));
                     const std::string forma = Pareamento::formatar(Pareamento::normalizar(agora).substr(0, 8));
                     if (forma != agora) {
                       g_signal_handlers_block_matched(ed, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, d);
                       gtk_entry_set_text(GTK_ENTRY(ed), forma.c_str());
                       g_signal_handlers_unblock_matched(ed, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, d);
                       // After the edit's own caret placement.
                       g_idle_add_full(G_PRIORITY_HIGH_IDLE, +[](gpointer w) -> gboolean {
                         gtk_editable_set_position(GTK_EDITABLE(w), -1);
                         return G_SOURCE_REMOVE;
                       }, g_object_ref(ed), g_object_unref);
                     }
                     s->mostrar();
                   }),
                   this);
  g_signal_connect(campo, "activate", G_CALLBACK(+[](GtkEntry*, gpointer d) { static_cast<Receber*>(d)->pedir(); }),
                   this);
  gtk_box_pack_start(GTK_BOX(lugar), campo, FALSE, FALSE, 0);
  estadoDaBusca = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_box_pack_start(GTK_BOX(lugar), estadoDaBusca, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(lugar),
                     aviso("pareamento-nota-receber", "changes-prevent-symbolic",
                           t("O código vale 30 segundos e serve uma vez só. Se der errado, gere outro no computador "
                             "em vez de repetir o mesmo.")),
                     FALSE, FALSE, 0);
  mostrar();
  gtk_widget_show_all(lugar);
}

void Receber::mostrar() {
  if (!estadoDaBusca) return;
  gtk::esvaziar(estadoDaBusca);
  botao = nullptr;
  if (ocupado) {
    GtkWidget* s = gtk_spinner_new();
    gtk_widget_set_name(s, "pareamento-recebendo");
    gtk_spinner_start(GTK_SPINNER(s));
    gtk_widget_set_halign(s, GTK_ALIGN_START);
    atk_object_set_name(gtk_widget_get_accessible(s), t("Recebendo"));
    gtk_box_pack_start(GTK_BOX(estadoDaBusca), s, FALSE, FALSE, 0);
  } else {
    botao = gtk_button_new_with_label(t("Receber provedor"));
    gtk_widget_set_name(botao, "pareamento-receber");
    gtk_button_set_image(GTK_BUTTON(botao), gtk_image_new_from_icon_name("folder-download-symbolic", GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(botao), TRUE);
    gtk_widget_set_halign(botao, GTK_ALIGN_START);
    gtk_widget_set_sensitive(botao, Pareamento::codigoCompleto(textoDoCampo()));
    gtk::aoClicar(botao, [this] { pedir(); });
    gtk_box_pack_start(GTK_BOX(estadoDaBusca), botao, FALSE, FALSE, 0);
  }
  if (erro)
    gtk_box_pack_start(GTK_BOX(estadoDaBusca), aviso("pareamento-erro", "dialog-error-symbolic", *erro, kCorDoErro),
                       FALSE, FALSE, 0);
  if (sucesso)
    gtk_box_pack_start(GTK_BOX(estadoDaBusca), aviso("pareamento-sucesso", "object-select-symbolic", *sucesso, kCorDoSucesso),
                       FALSE, FALSE, 0);
  if (semChave)
    gtk_box_pack_start(GTK_BOX(estadoDaBusca),
                       aviso("pareamento-cole-a-chave", "dialog-warning-symbolic", *semChave, kCorDoErro), FALSE, FALSE,
                       0);
  gtk_widget_show_all(estadoDaBusca);
}

base::Tarefa<void> Receber::porCodigo() {
  const std::string codigo = Pareamento::normalizar(textoDoCampo());
  if (!Pareamento::codigoCompleto(codigo)) co_return;
  ocupado = true;
  erro.reset();
  sucesso.reset();
  semChave.reset();
  mostrar();
  Rendezvous rv;
  std::optional<std::string> usada;
  try {
    auto derivar = Pareamento::idDaCaixa(codigo);
    const std::string id = co_await std::move(derivar);
    auto buscar = rv.buscar(id);
    std::string selado = co_await std::move(buscar);
    auto abrir = Pareamento::decifrar(std::move(selado), codigo);
    Pacote pacote = co_await std::move(abrir);
    const std::string nome = pacote.provedor.name;
    GtkWidget* origem = lugar;
    auto aplicar = aplicarPacote(estado, std::move(pacote), [origem](const ProviderProfile& aqui,
                                                                      const ProviderProfile&) -> base::Tarefa<bool> {
      auto pergunta = acoes::perguntar(
          origem, "pareamento-substituir", t("Substituir o provedor?"),
          preencher(t("Já existe “{nome}” neste aparelho. O que chegou toma o lugar da configuração dele."),
                    {{"nome", aqui.name}}),
          {{t("Substituir"), "sim", true}});
      co_return (co_await std::move(pergunta)) == std::optional<std::string>("sim");
    });
    Aplicado r = co_await std::move(aplicar);
    usada = id;
    if (!r.erro.empty()) {
      erro = r.erro;
    } else if (r.salvo) {
      sucesso = nome + " " + t("chegou neste aparelho.");
      if (r.semChave) semChave = t("Veio sem chave: cole a chave deste provedor nos ajustes dele.");
      if (campo) gtk_entry_set_text(GTK_ENTRY(campo), "");
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const RendezvousErro& e) {
    erro = e.naoEncontrado() ? t("Código incorreto ou já vencido. Confira no computador.") : e.mensagem();
  } catch (const PareamentoErro& e) {
    erro = e.mensagem();
  } catch (const std::exception&) {
    erro = semFalha();
  }
  // The code serves once: its box goes once the packet was opened here.
  if (usada) base::disparar(rv.apagar(*usada), "apagar a caixa de pareamento");
  ocupado = false;
  mostrar();
}

// ---- the page ----

struct Pagina {
  explicit Pagina(AppState& e) : estado(e) {}
  AppState& estado;
  GtkWidget* lado = nullptr;
  bool enviando = true;
  std::unique_ptr<Enviar> enviar;
  std::unique_ptr<Receber> receber;

  void mostrarLado() {
    // Leaving a side ends it; coming back starts it afresh.
    enviar.reset();
    receber.reset();
    gtk::esvaziar(lado);
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_widget_set_name(caixa, enviando ? "pareamento-enviar" : "pareamento-receber-lado");
    gtk_box_pack_start(GTK_BOX(lado), caixa, FALSE, FALSE, 0);
    if (enviando) {
      enviar = std::make_unique<Enviar>(estado);
      enviar->lugar = caixa;
      enviar->mostrar();
      enviar->iniciar();
    } else {
      receber = std::make_unique<Receber>(estado);
      receber->lugar = caixa;
      receber->montar();
    }
    gtk_widget_show_all(lado);
  }
};

} // namespace

GtkWidget* PareamentoPage(AppState& estado, bool embutida) {
  auto* p = new Pagina(estado);
  GtkWidget* barra = conta_extra::cabecalho(t("Passar provedor para outro aparelho"), embutida);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 16);
  gtk_widget_set_margin_top(coluna, 16);
  gtk_widget_set_margin_bottom(coluna, 24);
  gtk_widget_set_margin_start(coluna, 16);
  gtk_widget_set_margin_end(coluna, 16);
  GtkWidget* lados = segmentos("pareamento-lado", {{t("Enviar"), "send-to-symbolic"}, {t("Receber"), "folder-download-symbolic"}},
                               0, [p](int i) {
                                 const bool enviando = i == 0;
                                 if (enviando == p->enviando) return;
                                 p->enviando = enviando;
                                 // Out of the toggle's signal: the side is rebuilt.
                                 g_idle_add(+[](gpointer d) -> gboolean {
                                   static_cast<Pagina*>(d)->mostrarLado();
                                   return G_SOURCE_REMOVE;
                                 }, p);
                               });
  gtk_box_pack_start(GTK_BOX(coluna), lados, FALSE, FALSE, 0);
  p->lado = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(coluna), p->lado, FALSE, FALSE, 0);
  GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(corpo), Miolo(coluna, 620), FALSE, FALSE, 0);
  GtkWidget* raiz = conta_extra::pagina("pareamento_page", barra, corpo);
  g_object_set_data_full(G_OBJECT(raiz), "zerezi-pareamento", p, [](gpointer d) {
    auto* p = static_cast<Pagina*>(d);
    g_idle_remove_by_data(p);
    delete p;
  });
  p->mostrarLado();
  gtk_widget_show_all(raiz);
  return raiz;
}

void instalarPaginaDePareamento() {
  PaginasDosAjustes::registrar("pareamento",
                               [](AppState& estado, bool embutida) { return PareamentoPage(estado, embutida); });
}

} // namespace zerezi
