#include "ui/ponte/ia_do_meu_pc_page.hpp"

#include <atk/atk.h>
#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/ponte/ponte_celular_app.hpp"
#include "base/sinal.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/ia_local_page/contar_uso.hpp"
#include "ui/ia_local_page/estado_da_pagina.hpp"
#include "ui/ia_local_page/logo_do_modelo.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

class FonteDoAplicativo final : public FonteDoIaDoMeuPc {
public:
  explicit FonteDoAplicativo(PonteCelularApp& app) : app_(app) {}
  base::Ouvivel& mudancas() override { return app_.ponte(); }
  std::vector<PcPareado> pcs() const override { return app_.ponte().pcs(); }
  EstadoDoPc estadoDe(const std::string& pc) const override { return app_.ponte().estadoDe(pc); }
  std::string motorDe(const std::string& pc) const override { return app_.ponte().motorDe(pc); }
  std::string modeloDe(const std::string& pc) const override { return app_.ponte().modeloDe(pc); }
  base::Tarefa<void> atualizar() override { return app_.atualizar(); }
  base::Tarefa<PcPareado> parear(std::string texto) override { return app_.parear(std::move(texto)); }
  std::string explicarErro(std::exception_ptr erro) const override { return PonteCelularApp::explicarErro(erro); }
  base::Tarefa<void> esquecer(std::string pc) override { return app_.ponte().esquecer(std::move(pc)); }
  base::Tarefa<void> definirNuvemSeSumir(std::string pc, bool valor) override {
    return app_.ponte().definirNuvemSeSumir(std::move(pc), valor);
  }

private:
  PonteCelularApp& app_;
};

} // namespace

std::unique_ptr<FonteDoIaDoMeuPc> fonteDoCelular(PonteCelularApp& app) {
  return std::make_unique<FonteDoAplicativo>(app);
}

namespace ia_do_meu_pc_page_local {

void estilo(GtkWidget* w, const std::string& css) {
  static std::map<std::string, GtkCssProvider*> folhas;
  GtkCssProvider*& p = folhas[css];
  if (!p) {
    p = gtk_css_provider_new();
    gtk_css_provider_load_from_data(p, css.c_str(), -1, nullptr);
  }
  gtk_style_context_add_provider(gtk_widget_get_style_context(w), GTK_STYLE_PROVIDER(p),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

GtkWidget* texto(const std::string& s, const char* css = nullptr, const std::string& nome = {}) {
  GtkWidget* r = gtk_label_new(s.c_str());
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(r), PANGO_WRAP_WORD_CHAR);
  if (css) estilo(r, css);
  if (!nome.empty()) gtk_widget_set_name(r, nome.c_str());
  return r;
}

constexpr const char* kMiudo = "label { font-size: 12px; color: alpha(@theme_fg_color, 0.65); }";
constexpr const char* kQuadro = "frame > border { border-radius: 16px; border: 1px solid alpha(@borders, 0.6); }";

GtkWidget* quadro(const std::string& nome, GtkWidget* filho) {
  GtkWidget* q = gtk_frame_new(nullptr);
  if (!nome.empty()) gtk_widget_set_name(q, nome.c_str());
  estilo(q, kQuadro);
  gtk_container_set_border_width(GTK_CONTAINER(filho), 16);
  gtk_container_add(GTK_CONTAINER(q), filho);
  return q;
}

GtkWidget* botao(const std::string& nome, const std::string& rotulo, GtkWidget* imagem = nullptr) {
  GtkWidget* b = gtk_button_new_with_label(rotulo.c_str());
  gtk_widget_set_name(b, nome.c_str());
  atk_object_set_name(gtk_widget_get_accessible(b), rotulo.c_str());
  if (imagem) {
    gtk_button_set_image(GTK_BUTTON(b), imagem);
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  }
  return b;
}

struct VistaDoEstado {
  const char* cor; // a CSS colour
  const char* texto;
};

VistaDoEstado vistaDoEstado(EstadoDoPc e, const std::string& motor) {
  constexpr const char* kAmbar = "#FF8F00";
  constexpr const char* kVerde = "#43A047";
  constexpr const char* kErro = "@error_color";
  constexpr const char* kContorno = "alpha(@theme_fg_color, 0.5)";
  const bool ligado = motor == "ligado";
  switch (e) {
  case EstadoDoPc::casa:
    return ligado ? VistaDoEstado{kVerde, "Online · na rede de casa"}
                  : VistaDoEstado{kAmbar, "Na rede de casa, mas a IA local do PC está desligada"};
  case EstadoDoPc::nuvem:
    return ligado ? VistaDoEstado{kVerde, "Online · pela internet (cifrado)"}
                  : VistaDoEstado{kAmbar, "Pela internet, mas a IA local do PC está desligada"};
  case EstadoDoPc::offline: return {kErro, "Offline: o PC pode estar dormindo ou desligado"};
  case EstadoDoPc::revogado: return {kErro, "Acesso revogado no PC. Pareie de novo."};
  case EstadoDoPc::procurando: break;
  }
  return {kContorno, "Procurando o PC…"};
}

// A modal question with "Cancelar" and a filled confirming button.
base::Tarefa<bool> confirmar(GtkWidget* origem, std::string nome, std::string titulo, std::string corpo,
                             std::string rotulo, std::string nomeDoBotao) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, nome.c_str());
  gtk_window_set_title(GTK_WINDOW(d), titulo.c_str());
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr;
  if (GTK_IS_WINDOW(topo)) gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  gtk_box_set_spacing(GTK_BOX(area), 8);
  gtk_box_pack_start(GTK_BOX(area), texto(titulo, "label { font-weight: bold; font-size: 15px; }"), FALSE, FALSE, 0);
  GtkWidget* c = texto(corpo);
  gtk_label_set_max_width_chars(GTK_LABEL(c), 48);
  gtk_box_pack_start(GTK_BOX(area), c, FALSE, FALSE, 0);
  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, (nome + "-cancelar").c_str());
  GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(d), rotulo.c_str(), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(ok, nomeDoBotao.c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(ok), "suggested-action");
  gtk_widget_show_all(area);
  const int r = co_await dialogos::AguardaResposta(d, std::nullopt);
  co_return r == GTK_RESPONSE_ACCEPT;
}

// The paste dialog: the field's text exactly as typed, or none.
base::Tarefa<std::optional<std::string>> pedirCodigo(GtkWidget* origem) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, "ponte-colar-dialogo");
  const char* titulo = t("Colar o código do QR");
  gtk_window_set_title(GTK_WINDOW(d), titulo);
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(d), 420, -1);
  GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr;
  if (GTK_IS_WINDOW(topo)) gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  gtk_box_set_spacing(GTK_BOX(area), 8);
  GtkWidget* cabeca = texto(titulo, "label { font-weight: bold; font-size: 15px; }");
  gtk_label_set_xalign(GTK_LABEL(cabeca), 0.5);
  gtk_box_pack_start(GTK_BOX(area), cabeca, FALSE, FALSE, 0);

  GtkWidget* campo = gtk_text_view_new();
  gtk_widget_set_name(campo, "ponte-colar-campo");
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(campo), GTK_WRAP_CHAR);
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(campo), 6);
  gtk_text_view_set_top_margin(GTK_TEXT_VIEW(campo), 4);
  atk_object_set_name(gtk_widget_get_accessible(campo), titulo);
  atk_object_set_description(gtk_widget_get_accessible(campo), "zereziponte:…");
  PangoFontMetrics* m = pango_context_get_metrics(gtk_widget_get_pango_context(campo), nullptr, nullptr);
  const int linha = PANGO_PIXELS(pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m));
  pango_font_metrics_unref(m);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(rolagem), GTK_SHADOW_IN);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(rolagem), linha + 8);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 3 * linha + 8);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), campo);
  // A text view has no placeholder of its own: the hint lies over it while empty.
  GtkWidget* sobre = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(sobre), rolagem);
  GtkWidget* dica = texto("zereziponte:…", "label { color: alpha(@theme_fg_color, 0.45); margin: 4px 8px; }");
  gtk_widget_set_halign(dica, GTK_ALIGN_START);
  gtk_widget_set_valign(dica, GTK_ALIGN_START);
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), dica);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(sobre), dica, TRUE);
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo));
  g_signal_connect(buffer, "changed", G_CALLBACK(+[](GtkTextBuffer* b, gpointer dica) {
                     gtk_widget_set_visible(GTK_WIDGET(dica), gtk_text_buffer_get_char_count(b) == 0);
                   }),
                   dica);
  gtk_box_pack_start(GTK_BOX(area), sobre, FALSE, FALSE, 0);

  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, "ponte-colar-cancelar");
  GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(d), t("Parear"), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(ok, "ponte-colar-ok");
  gtk_style_context_add_class(gtk_widget_get_style_context(ok), "suggested-action");
  gtk_widget_show_all(area);
  gtk_widget_grab_focus(campo);
  // The text is read before the dialog goes with its awaiter.
  auto lido = std::make_shared<std::string>();
  g_signal_connect_data(
      d, "response", G_CALLBACK(+[](GtkDialog* dlg, int, gpointer p) {
        GtkWidget* campo = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(dlg), "ponte-colar-campo"));
        if (!campo) return;
        GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo));
        GtkTextIter i;
        GtkTextIter f;
        gtk_text_buffer_get_bounds(b, &i, &f);
        gchar* s = gtk_text_buffer_get_text(b, &i, &f, FALSE);
        *static_cast<std::shared_ptr<std::string>*>(p)->get() = s;
        g_free(s);
      }),
      new std::shared_ptr<std::string>(lido),
      +[](gpointer p, GClosure*) { delete static_cast<std::shared_ptr<std::string>*>(p); }, G_CONNECT_AFTER);
  g_object_set_data(G_OBJECT(d), "ponte-colar-campo", campo);
  const int r = co_await dialogos::AguardaResposta(d, std::nullopt);
  if (r != GTK_RESPONSE_ACCEPT) co_return std::nullopt;
  co_return *lido;
}

struct Pagina {
  AppState& app;
  // Shared with the tasks the page starts, which may outlive it.
  std::shared_ptr<FonteDoIaDoMeuPc> fonte;
  OpcoesDoLeitor leitor;
  bool pareando = false;
  bool atualizando = false;
  std::string erro;
  GtkWidget* raiz = nullptr; // nullptr once the page is gone
  GtkWidget* coluna = nullptr;
  GtkWidget* atualizar = nullptr;
  base::Ouvivel::Id ouvinte = 0;
  guint pulso = 0;
  guint agendado = 0;
  std::shared_ptr<Pagina*> vivo;
};

void refazer(Pagina& p);

// Rebuilt at the next idle moment: a switch is never destroyed inside its
// own signal, and a burst of changes makes one build.
void agendar(Pagina& p) {
  if (p.agendado || !p.raiz) return;
  p.agendado = g_idle_add(+[](gpointer d) -> gboolean {
    auto* p = static_cast<Pagina*>(d);
    p->agendado = 0;
    refazer(*p);
    return G_SOURCE_REMOVE;
  }, &p);
}

base::Tarefa<void> atualizar(std::shared_ptr<Pagina*> vivo) {
  Pagina& p = **vivo;
  if (p.atualizando) co_return;
  p.atualizando = true;
  agendar(p);
  std::shared_ptr<FonteDoIaDoMeuPc> fonte = p.fonte;
  std::optional<std::string> erro;
  try {
    auto t = fonte->atualizar();
    co_await std::move(t);
  } catch (...) {
    erro = fonte->explicarErro(std::current_exception());
  }
  if (!*vivo) co_return;
  Pagina& q = **vivo;
  q.erro = erro.value_or("");
  q.atualizando = false;
  agendar(q);
}

std::string aparado(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

base::Tarefa<void> parear(std::shared_ptr<Pagina*> vivo, std::optional<std::string> codigo) {
  if (!codigo) {
    auto ler = lerQrDaPonte((*vivo)->raiz, (*vivo)->leitor);
    codigo = co_await std::move(ler);
  }
  if (!codigo || aparado(*codigo).empty() || !*vivo) co_return;
  Pagina& p = **vivo;
  p.pareando = true;
  p.erro.clear();
  agendar(p);
  std::shared_ptr<FonteDoIaDoMeuPc> fonte = p.fonte;
  std::optional<PcPareado> pc;
  std::string erro;
  try {
    auto t = fonte->parear(*codigo);
    pc = co_await std::move(t);
  } catch (...) {
    erro = fonte->explicarErro(std::current_exception());
  }
  if (!*vivo) co_return;
  Pagina& q = **vivo;
  if (pc) {
    AvisoNoTopo a;
    a.texto = preencher(t("Pareado com {pc}. Escolha \"IA do meu PC\" no seletor de modelo."), {{"pc", pc->nome}});
    avisarNoTopo(q.raiz, std::move(a));
  } else {
    q.erro = erro;
  }
  q.pareando = false;
  agendar(q);
}

base::Tarefa<void> colar(std::shared_ptr<Pagina*> vivo) {
  auto pedir = pedirCodigo((*vivo)->raiz);
  std::optional<std::string> codigo = co_await std::move(pedir);
  if (!codigo || !*vivo) co_return;
  auto t = parear(vivo, std::move(codigo));
  co_await std::move(t);
}

base::Tarefa<void> esquecer(std::shared_ptr<Pagina*> vivo, std::string pc) {
  auto pergunta = confirmar((*vivo)->raiz, "ponte-esquecer-dialogo", t("Esquecer este PC?"),
                            t("O provedor \"IA do meu PC\" deste computador sai do seletor. Para voltar, pareie de "
                              "novo."),
                            t("Esquecer"), "ponte-esquecer-confirmar");
  const bool sim = co_await std::move(pergunta);
  if (!sim || !*vivo) co_return;
  std::shared_ptr<FonteDoIaDoMeuPc> fonte = (*vivo)->fonte;
  auto t = fonte->esquecer(std::move(pc));
  co_await std::move(t);
}

GtkWidget* cartaoDoPc(Pagina& p, const PcPareado& pc) {
  GtkWidget* col = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  const VistaDoEstado v = vistaDoEstado(p.fonte->estadoDe(pc.pc), p.fonte->motorDe(pc.pc));
  const std::string cor = v.cor;
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* icone = gtk_image_new_from_icon_name("computer-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 22);
  estilo(icone, "image { color: " + cor + "; }");
  gtk_box_pack_start(GTK_BOX(topo), icone, FALSE, FALSE, 0);
  GtkWidget* nomes = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(nomes), texto(pc.nome, "label { font-weight: bold; }", "ponte-nome-" + pc.pc), FALSE,
                     FALSE, 0);
  const std::string cssDoEstado = "label { font-size: 12.5px; color: " + cor + "; }";
  gtk_box_pack_start(GTK_BOX(nomes), texto(t(v.texto), cssDoEstado.c_str(), "ponte-estado-" + pc.pc), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(topo), nomes, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(col), topo, FALSE, FALSE, 0);

  const std::string modelo = p.fonte->modeloDe(pc.pc);
  if (!modelo.empty()) {
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_name(linha, ("ponte-modelo-" + pc.pc).c_str());
    gtk_box_pack_start(GTK_BOX(linha), logoPeloNome(modelo), FALSE, FALSE, 0);
    GtkWidget* nome = gtk_label_new(modelo.c_str());
    gtk_label_set_ellipsize(GTK_LABEL(nome), PANGO_ELLIPSIZE_END);
    gtk_label_set_xalign(GTK_LABEL(nome), 0);
    gtk_box_pack_start(GTK_BOX(linha), nome, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(col), linha, FALSE, FALSE, 0);
  }

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  const char* titulo = t("Se o PC não responder, usar a nuvem do Zerezi");
  gtk_box_pack_start(GTK_BOX(textos), texto(titulo, "label { font-weight: 600; }"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos),
                     texto(t("Desligado: a conversa avisa que o PC está fora em vez de trocar de motor."), kMiudo),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  GtkWidget* chave = gtk_switch_new();
  gtk_widget_set_name(chave, ("ponte-nuvem-" + pc.pc).c_str());
  gtk_switch_set_active(GTK_SWITCH(chave), pc.nuvem);
  gtk_widget_set_valign(chave, GTK_ALIGN_CENTER);
  atk_object_set_name(gtk_widget_get_accessible(chave), titulo);
  using DadoDaNuvem = std::pair<std::shared_ptr<Pagina*>, std::string>;
  auto* dado = new DadoDaNuvem(p.vivo, pc.pc);
  g_signal_connect_data(
      chave, "notify::active", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer d) {
        auto* par = static_cast<DadoDaNuvem*>(d);
        if (!*par->first) return;
        base::disparar((*par->first)->fonte->definirNuvemSeSumir(par->second, gtk_switch_get_active(GTK_SWITCH(o))),
                       "mudar a nuvem de um PC pareado");
      }),
      dado, +[](gpointer d, GClosure*) { delete static_cast<DadoDaNuvem*>(d); },
      GConnectFlags{});
  gtk_box_pack_end(GTK_BOX(linha), chave, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(col), linha, FALSE, FALSE, 0);

  GtkWidget* fora = botao("ponte-esquecer-" + pc.pc, t("Esquecer este PC"));
  atk_object_set_name(gtk_widget_get_accessible(fora), (std::string(t("Esquecer este PC")) + " " + pc.nome).c_str());
  gtk_widget_set_halign(fora, GTK_ALIGN_END);
  gtk::aoClicar(fora, [vivo = p.vivo, id = pc.pc] {
    if (*vivo) base::disparar(esquecer(vivo, id), "esquecer um PC pareado");
  });
  gtk_box_pack_start(GTK_BOX(col), fora, FALSE, FALSE, 0);
  return quadro("ponte-pc-" + pc.pc, col);
}

void montar(Pagina& p) {
  GtkWidget* c = p.coluna;
  const std::vector<PcPareado> pcs = p.fonte->pcs();

  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* icone = gtk_image_new_from_icon_name("phone-symbolic", GTK_ICON_SIZE_DIALOG);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 32);
  gtk_box_pack_start(GTK_BOX(cabeca), icone, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(textos), texto(t("A potência do PC no seu celular"), "label { font-weight: bold; font-size: 17px; }"),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos),
                     texto(t("Modelos, contexto e auto-sugestão são configurados na IA local do computador."), kMiudo),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cabeca), textos, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(c), quadro("ponte-celular-topo", cabeca), FALSE, FALSE, 0);

  GtkWidget* chips = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* quantos =
      PastilhaLocal("computer-symbolic", preencher(t("{n} PCs pareados"), {{"n", std::to_string(pcs.size())}}));
  gtk_widget_set_name(quantos, "ponte-pcs-pareados");
  gtk_box_pack_start(GTK_BOX(chips), quantos, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(chips), PastilhaLocal("channel-secure-symbolic", t("Conversa cifrada")), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c), chips, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(c), texto(t("Conectar um computador"), "label { font-weight: bold; font-size: 15px; }"),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c),
                     texto(t("Converse com a IA que roda no seu computador: em casa pelo Wi-Fi e, fora de casa, pela "
                             "sua conta Zerezi. A conversa vai cifrada ponta a ponta — nosso servidor só repassa, não "
                             "lê e não guarda.")),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c),
                     texto(t("No computador: Zerezi › IA local › ligue a IA local e \"Usar no celular\" › Parear "
                             "celular."),
                           kMiudo),
                     FALSE, FALSE, 0);

  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* imagem = nullptr;
  if (p.pareando) {
    imagem = gtk_spinner_new();
    gtk_widget_set_name(imagem, "ponte-pareando");
    gtk_spinner_start(GTK_SPINNER(imagem));
  } else {
    imagem = gtk_image_new_from_icon_name("camera-photo-symbolic", GTK_ICON_SIZE_BUTTON);
  }
  GtkWidget* ler = botao("ponte-ler-qr", t("Parear com o PC (ler QR)"), imagem);
  gtk_widget_set_sensitive(ler, !p.pareando);
  gtk::aoClicar(ler, [vivo = p.vivo] {
    if (*vivo && !(*vivo)->pareando) base::disparar(parear(vivo, std::nullopt), "parear com um PC pelo QR");
  });
  gtk_box_pack_start(GTK_BOX(botoes), ler, FALSE, FALSE, 0);
  GtkWidget* colarBotao = botao("ponte-colar", t("Colar o código do QR"),
                                gtk_image_new_from_icon_name("edit-paste-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_widget_set_sensitive(colarBotao, !p.pareando);
  gtk::aoClicar(colarBotao, [vivo = p.vivo] {
    if (*vivo && !(*vivo)->pareando) base::disparar(colar(vivo), "parear com um PC por um código colado");
  });
  gtk_box_pack_start(GTK_BOX(botoes), colarBotao, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c), botoes, FALSE, FALSE, 0);

  if (!p.erro.empty()) {
    GtkWidget* erro = texto(p.erro, "label { color: @error_color; }", "ponte-erro");
    gtk_label_set_selectable(GTK_LABEL(erro), TRUE);
    gtk_box_pack_start(GTK_BOX(c), erro, FALSE, FALSE, 0);
  }
  if (p.atualizando) {
    GtkWidget* barra = gtk_progress_bar_new();
    gtk_widget_set_name(barra, "ponte-atualizando");
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(barra));
    gtk_box_pack_start(GTK_BOX(c), barra, FALSE, FALSE, 0);
  }

  if (pcs.empty()) {
    GtkWidget* vazio = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    GtkWidget* qr = gtk_image_new_from_icon_name("view-grid-symbolic", GTK_ICON_SIZE_DIALOG);
    gtk_box_pack_start(GTK_BOX(vazio), qr, FALSE, FALSE, 0);
    GtkWidget* r = texto(t("Seu primeiro PC aparece aqui após o pareamento."));
    gtk_label_set_xalign(GTK_LABEL(r), 0.5);
    gtk_label_set_justify(GTK_LABEL(r), GTK_JUSTIFY_CENTER);
    gtk_box_pack_start(GTK_BOX(vazio), r, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(c), quadro("ponte-celular-vazio", vazio), FALSE, FALSE, 0);
    return;
  }
  for (const PcPareado& pc : pcs) gtk_box_pack_start(GTK_BOX(c), cartaoDoPc(p, pc), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c), InterruptorContarUsoIaLocal(p.app), FALSE, FALSE, 0);
}

GtkWidget* acharPorNome(GtkWidget* w, const std::string& nome) {
  if (nome == gtk_widget_get_name(w)) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget* achado = nullptr;
  for (GList* l = filhos; l && !achado; l = l->next) achado = acharPorNome(GTK_WIDGET(l->data), nome);
  g_list_free(filhos);
  return achado;
}

void refazer(Pagina& p) {
  if (!p.raiz) return;
  // The focused control is found again by its name in the new build.
  std::string foco;
  GtkWidget* topo = gtk_widget_get_toplevel(p.raiz);
  if (GTK_IS_WINDOW(topo))
    if (GtkWidget* f = gtk_window_get_focus(GTK_WINDOW(topo)); f && gtk_widget_is_ancestor(f, p.coluna))
      foco = gtk_widget_get_name(f);
  gtk::esvaziar(p.coluna);
  montar(p);
  gtk_widget_show_all(p.coluna);
  gtk_widget_set_sensitive(p.atualizar, !p.atualizando);
  if (p.atualizando && !p.pulso)
    p.pulso = g_timeout_add(120, +[](gpointer d) -> gboolean {
      auto& p = *static_cast<Pagina*>(d);
      GtkWidget* barra = p.coluna ? acharPorNome(p.coluna, "ponte-atualizando") : nullptr;
      if (!barra) {
        p.pulso = 0;
        return G_SOURCE_REMOVE;
      }
      gtk_progress_bar_pulse(GTK_PROGRESS_BAR(barra));
      return G_SOURCE_CONTINUE;
    }, &p);
  if (!foco.empty())
    if (GtkWidget* w = acharPorNome(p.coluna, foco); w && gtk_widget_get_sensitive(w)) gtk_widget_grab_focus(w);
}

} // namespace ia_do_meu_pc_page_local

GtkWidget* IaDoMeuPcPage(AppState& estado, bool embutida, std::unique_ptr<FonteDoIaDoMeuPc> fonte,
                         OpcoesDoLeitor leitor) {
  using namespace ia_do_meu_pc_page_local;
  auto* p = new Pagina{estado, std::move(fonte), std::move(leitor)};
  p->vivo = std::make_shared<Pagina*>(p);
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  p->raiz = raiz;
  gtk_widget_set_name(raiz, "ponte-celular-page");
  GtkWidget* barra = conta_extra::cabecalho(t("IA do meu PC"), embutida);
  gtk_container_set_border_width(GTK_CONTAINER(barra), 6);
  p->atualizar = gtk::botaoDeIcone("view-refresh-symbolic", "ponte-atualizar", t("Atualizar"));
  gtk::aoClicar(p->atualizar, [vivo = p->vivo] {
    if (*vivo) base::disparar(atualizar(vivo), "atualizar os PCs pareados");
  });
  gtk_box_pack_end(GTK_BOX(barra), p->atualizar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), barra, FALSE, FALSE, 0);

  p->coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(p->coluna), 16);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "ponte-celular-lista");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_vexpand(rolagem, TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), Miolo(p->coluna, 1180));
  gtk_box_pack_start(GTK_BOX(raiz), rolagem, TRUE, TRUE, 0);

  p->ouvinte = p->fonte->mudancas().adicionarOuvinte([p] { agendar(*p); });
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* p = static_cast<Pagina*>(d);
                     p->fonte->mudancas().removerOuvinte(p->ouvinte);
                     if (p->pulso) g_source_remove(p->pulso);
                     if (p->agendado) g_source_remove(p->agendado);
                     *p->vivo = nullptr;
                     p->raiz = nullptr;
                     p->coluna = nullptr;
                     delete p;
                   }),
                   p);
  montar(*p);
  gtk_widget_show_all(raiz);
  base::disparar(atualizar(p->vivo), "atualizar os PCs pareados");
  return raiz;
}

GtkWidget* IaDoMeuPcPage(AppState& estado, bool embutida) {
  return IaDoMeuPcPage(estado, embutida, fonteDoCelular(PonteCelularApp::instance()));
}

void instalarPaginaDoIaDoMeuPc() {
  PaginasDosAjustes::registrar("ia-do-meu-pc",
                               [](AppState& estado, bool embutida) { return IaDoMeuPcPage(estado, embutida); });
}

} // namespace zerezi
