#include "dazudirs/telas/painel.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "base/texto.hpp"
#include "core/automacoes/automacoes.hpp"
#include "core/registro_da_tarefa/tarefa.hpp"
#include "core/tarefas/tarefas.hpp"
#include "dazudirs/analise_pc.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/missoes.hpp"
#include "dazudirs/registros.hpp"
#include "dazudirs/telas/balao_de_alerta.hpp"
#include "dazudirs/telas/dazudir_page.hpp"
#include "dazudirs/telas/dialogo_analise_pc.hpp"
#include "dazudirs/telas/diario_no_painel.hpp"
#include "dazudirs/telas/editor_de_rotina.hpp"
#include "dazudirs/telas/no_chat.hpp"
#include "dazudirs/telas/painel_privado.hpp"
#include "dazudirs/telas/personalizar.hpp"
#include "dazudirs/telas/pintor.hpp"
#include "dazudirs/telas/segundo_plano.hpp"
#include "dazudirs/textos.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/escolher_projeto/escolher_projeto.hpp"
#include "ui/menus/largura.hpp"
#include "ui/menus/menu_com_secoes.hpp"
#include "ui/tarefas_painel/tarefas_painel.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"
#include "ui/vista/resposta_do_dialogo.hpp"

namespace zerezi {

// ---- the shared pieces ----

namespace painel {

GtkWidget* cartao(const std::string& titulo, const std::vector<GtkWidget*>& filhos, std::function<void()> adicionar) {
  GtkWidget* c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(c, ("dazudir-secao-" + titulo).c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(c), "dazudir-cartao");
  estiloLocal(c, "background-color: mix(@theme_bg_color, @theme_fg_color, 0.04); border-radius: 12px; "
                 "padding: 8px 12px 12px 12px;");
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_size_request(topo, -1, 40);
  GtkWidget* rotulo = gtk_label_new(titulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  estiloLocal(rotulo, "font-weight: bold;");
  gtk_box_pack_start(GTK_BOX(topo), rotulo, TRUE, TRUE, 0);
  if (adicionar) {
    GtkWidget* mais = gtk::botaoDeIcone("list-add-symbolic", ("dazudir-adicionar-" + titulo).c_str(), t("Adicionar"));
    // The heading names what is added, for a reader that hears only the button.
    atk_object_set_name(gtk_widget_get_accessible(mais), (std::string(t("Adicionar")) + ": " + titulo).c_str());
    gtk_widget_set_valign(mais, GTK_ALIGN_CENTER);
    gtk::aoClicar(mais, std::move(adicionar));
    gtk_box_pack_end(GTK_BOX(topo), mais, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(c), topo, FALSE, FALSE, 0);
  for (GtkWidget* f : filhos)
    if (f) gtk_box_pack_start(GTK_BOX(c), f, FALSE, FALSE, 0);
  return c;
}

GtkWidget* ponto(bool aceso) {
  GtkWidget* p = gtk_drawing_area_new();
  gtk_widget_set_name(p, aceso ? "dazudir-ponto-aceso" : "dazudir-ponto-apagado");
  gtk_widget_set_size_request(p, 9, 9);
  gtk_widget_set_valign(p, GTK_ALIGN_CENTER);
  g_signal_connect(p, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer d) -> gboolean {
                     const bool aceso = GPOINTER_TO_INT(d);
                     const double l = gtk_widget_get_allocated_width(w);
                     const double a = gtk_widget_get_allocated_height(w);
                     // Green 500, or a neutral grey.
                     if (aceso)
                       cairo_set_source_rgb(cr, 0x4C / 255.0, 0xAF / 255.0, 0x50 / 255.0);
                     else
                       cairo_set_source_rgb(cr, 0.62, 0.62, 0.62);
                     cairo_arc(cr, l / 2, a / 2, std::min(l, a) / 2, 0, 2 * M_PI);
                     cairo_fill(cr);
                     return FALSE;
                   }),
                   GINT_TO_POINTER(aceso ? 1 : 0));
  return p;
}

GtkWidget* textoMudo(const std::string& texto) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(r), "dim-label");
  return r;
}

GtkWidget* linha(const char* icone, const std::string& titulo, const std::string& subtitulo, GtkWidget* fim) {
  GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_halign(l, GTK_ALIGN_FILL);
  if (icone) {
    GtkWidget* i = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_LARGE_TOOLBAR);
    gtk_widget_set_valign(i, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(l), i, FALSE, FALSE, 0);
  }
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* t1 = gtk_label_new(titulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(t1), 0);
  gtk_label_set_line_wrap(GTK_LABEL(t1), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(t1), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_lines(GTK_LABEL(t1), 2);
  gtk_label_set_ellipsize(GTK_LABEL(t1), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(textos), t1, FALSE, FALSE, 0);
  if (!subtitulo.empty()) gtk_box_pack_start(GTK_BOX(textos), textoMudo(subtitulo), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(l), textos, TRUE, TRUE, 0);
  if (fim) {
    gtk_widget_set_valign(fim, GTK_ALIGN_CENTER);
    gtk_box_pack_end(GTK_BOX(l), fim, FALSE, FALSE, 0);
  }
  return l;
}

namespace {

struct LimiteDoCampo {
  std::size_t maximo;
  GtkWidget* contador;
  bool inserindo = false;
};

void contarCampo(GtkEntry* campo, LimiteDoCampo* l) {
  if (!l->contador) return;
  const std::string n =
      std::to_string(base::comprimentoUtf16(gtk_entry_get_text(campo))) + "/" + std::to_string(l->maximo);
  gtk_label_set_text(GTK_LABEL(l->contador), n.c_str());
}

} // namespace

void limitarCampo(GtkWidget* campo, std::size_t maximo, GtkWidget* contador) {
  auto* l = new LimiteDoCampo{maximo, contador};
  g_object_set_data_full(
      G_OBJECT(campo), "dazudir-limite", l, +[](gpointer d) { delete static_cast<LimiteDoCampo*>(d); });
  g_signal_connect(campo, "insert-text",
                   G_CALLBACK(+[](GtkEditable* e, gchar* novo, gint tamanho, gint* posicao, gpointer d) {
                     auto* l = static_cast<LimiteDoCampo*>(d);
                     if (l->inserindo) return;
                     const std::size_t atual = base::comprimentoUtf16(gtk_entry_get_text(GTK_ENTRY(e)));
                     const std::string inserido(novo, tamanho < 0 ? std::char_traits<char>::length(novo)
                                                                  : static_cast<std::size_t>(tamanho));
                     const std::size_t vaga = atual >= l->maximo ? 0 : l->maximo - atual;
                     if (base::comprimentoUtf16(inserido) <= vaga) return;
                     g_signal_stop_emission_by_name(e, "insert-text");
                     const std::string cabe = base::cortarUtf16(inserido, vaga);
                     if (cabe.empty()) return;
                     l->inserindo = true;
                     gtk_editable_insert_text(e, cabe.c_str(), static_cast<gint>(cabe.size()), posicao);
                     l->inserindo = false;
                   }),
                   l);
  g_signal_connect(campo, "changed",
                   G_CALLBACK(+[](GtkEntry* e, gpointer d) { contarCampo(e, static_cast<LimiteDoCampo*>(d)); }), l);
  contarCampo(GTK_ENTRY(campo), l);
}

} // namespace painel

EstadoDoPainel::~EstadoDoPainel() {
  *eu = nullptr;
  pararDeObservarConexoes();
}

void EstadoDoPainel::pararDeObservarConexoes() {
  if (ouvinteDasTelas) TelasNoLayout::instance().removerOuvinte(*ouvinteDasTelas);
  ouvinteDasTelas.reset();
}

void EstadoDoPainel::acao(std::function<base::Tarefa<void>()> f, const char* oque) {
  auto corpo = [](EstadoDoPainel* p, std::function<base::Tarefa<void>()> f) -> base::Tarefa<void> {
    std::exception_ptr erro;
    try {
      auto t = f();
      co_await std::move(t);
    } catch (...) {
      erro = std::current_exception();
    }
    // Reached only while the panel lives: its scope owns this task. A control
    // the person moved shows the engine's state again.
    if (!erro) co_return;
    avisarNoTopo(p->raiz, {.texto = mensagemDeErroDaDazudir(erro)});
    p->atualizar(true);
  };
  tarefas.disparar(corpo(this, std::move(f)), oque);
}

namespace {

// ---- the text prompt ----

constexpr int kMaximoDoPedido = 300;

struct LeituraDoPedido {
  GtkWidget* campo;
  std::shared_ptr<std::string> texto;
};

base::Tarefa<std::optional<std::string>> pedirTextoDaDazudir(GtkWidget* origem, std::string titulo) {
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, "dazudir-pedir-texto");
  gtk_window_set_title(GTK_WINDOW(d), titulo.c_str());
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(d), TRUE);
  if (GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr; topo && GTK_IS_WINDOW(topo))
    gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 16);
  gtk_widget_set_size_request(coluna, 380, -1);
  GtkWidget* cabeca = gtk_label_new(titulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(cabeca), 0);
  estiloLocal(cabeca, "font-weight: bold;");
  gtk_box_pack_start(GTK_BOX(coluna), cabeca, FALSE, FALSE, 0);
  GtkWidget* campo = gtk_entry_new();
  gtk_widget_set_name(campo, "dazudir-pedir-texto-campo");
  // Enter does not answer: a half-typed objective is not added by accident.
  gtk_entry_set_activates_default(GTK_ENTRY(campo), FALSE);
  atk_object_set_name(gtk_widget_get_accessible(campo), titulo.c_str());
  gtk_box_pack_start(GTK_BOX(coluna), campo, FALSE, FALSE, 0);
  GtkWidget* contador = gtk_label_new("");
  gtk_widget_set_name(contador, "dazudir-pedir-texto-contador");
  gtk_label_set_xalign(GTK_LABEL(contador), 1);
  gtk_style_context_add_class(gtk_widget_get_style_context(contador), "dim-label");
  painel::limitarCampo(campo, kMaximoDoPedido, contador);
  gtk_box_pack_start(GTK_BOX(coluna), contador, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), coluna, TRUE, TRUE, 0);
  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, "dazudir-pedir-texto-cancelar");
  GtkWidget* adicionar = gtk_dialog_add_button(GTK_DIALOG(d), t("Adicionar"), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(adicionar, "dazudir-pedir-texto-adicionar");
  gtk_style_context_add_class(gtk_widget_get_style_context(adicionar), "suggested-action");
  // Read before the answer lets the dialog go.
  auto texto = std::make_shared<std::string>();
  g_signal_connect_data(
      d, "response", G_CALLBACK(+[](GtkDialog*, int, gpointer p) {
        auto* leitura = static_cast<LeituraDoPedido*>(p);
        *leitura->texto = gtk_entry_get_text(GTK_ENTRY(leitura->campo));
      }),
      new LeituraDoPedido{campo, texto}, +[](gpointer p, GClosure*) { delete static_cast<LeituraDoPedido*>(p); },
      GConnectFlags(0));
  gtk::RespostaDoDialogo resposta(d);
  gtk_widget_show_all(d);
  gtk_widget_grab_focus(campo);
  const int r = co_await resposta;
  if (r != GTK_RESPONSE_ACCEPT) co_return std::nullopt;
  co_return *texto;
}

// ---- context menus ----

largura::Ponto pontoNaJanela(GtkWidget* w, double x, double y) {
  GtkWidget* topo = gtk_widget_get_toplevel(w);
  int tx = 0, ty = 0;
  gtk_widget_translate_coordinates(w, topo, static_cast<int>(x), static_cast<int>(y), &tx, &ty);
  return {static_cast<double>(tx), static_cast<double>(ty)};
}

// The context menu opens by right click, the Menu key or Shift+F10; a long
// press does nothing here.
GtkWidget* comMenuDoPainel(GtkWidget* filho, std::function<void(largura::Ponto)> abrir) {
  auto* f = new std::function<void(largura::Ponto)>(abrir);
  g_signal_connect_data(
      filho, "button-press-event", G_CALLBACK(+[](GtkWidget* w, GdkEventButton* e, gpointer p) -> gboolean {
        if (e->type != GDK_BUTTON_PRESS || e->button != GDK_BUTTON_SECONDARY) return FALSE;
        (*static_cast<std::function<void(largura::Ponto)>*>(p))(pontoNaJanela(w, e->x, e->y));
        return TRUE;
      }),
      f, +[](gpointer p, GClosure*) { delete static_cast<std::function<void(largura::Ponto)>*>(p); }, GConnectFlags(0));
  gtk_widget_add_events(filho, GDK_BUTTON_PRESS_MASK);
  return largura::ComMenuDeContexto::criar(std::move(abrir), filho, false);
}

std::string ondeDaRotina(const RotinaDaDazudir& r) {
  if (r.onde != "pc") return t("Na nuvem");
  const std::string& daqui = Automacoes::instance().aparelhoId;
  return r.aparelho.empty() || r.aparelho == daqui ? t("Neste computador") : t("Em outro computador");
}

std::string ondeDaAtividade(const std::string& onde) {
  if (onde == "nuvem") return t("Na nuvem");
  if (onde == "celular") return t("No celular");
  return t("No PC");
}

GtkWidget* botaoDoPainel(const char* nome, const std::string& texto, const char* icone = nullptr) {
  GtkWidget* b = icone ? gtk_button_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON) : gtk_button_new();
  gtk_button_set_label(GTK_BUTTON(b), texto.c_str());
  if (icone) gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  gtk_widget_set_name(b, nome);
  gtk_widget_set_halign(b, GTK_ALIGN_START);
  return b;
}

// ---- the panel's build ----

struct ConstrucaoDoPainel {
  EstadoDoPainel& p;
  const Dazudir& d;

  GtkWidget* avatar() {
    GtkWidget* sobre = gtk_overlay_new();
    gtk_widget_set_name(sobre, "dazudir-avatar");
    gtk_widget_set_halign(sobre, GTK_ALIGN_CENTER);
    GtkWidget* fundo = gtk_drawing_area_new();
    gtk_widget_set_size_request(fundo, 116, 116);
    const std::uint32_t cor = corDaAparencia(d.aparencia);
    g_signal_connect(fundo, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer c) -> gboolean {
                       pintarBrilhoDaCor(cr, gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w),
                                         GPOINTER_TO_UINT(c), 0.28, 0.04);
                       return FALSE;
                     }),
                     GUINT_TO_POINTER(cor));
    gtk_container_add(GTK_CONTAINER(sobre), fundo);
    if (GtkWidget* m = MascoteComAlertaDaDazudir(p.app, d, 100, true)) {
      gtk_widget_set_halign(m, GTK_ALIGN_CENTER);
      gtk_widget_set_valign(m, GTK_ALIGN_CENTER);
      gtk_overlay_add_overlay(GTK_OVERLAY(sobre), m);
    }
    return sobre;
  }

  GtkWidget* computadores() {
    return painel::cartao(
        t("Computadores"),
        {painel::linha("weather-overcast-symbolic", t("Nuvem do Zerezi"), t("Pronto · rotinas sem o seu PC"),
                       painel::ponto(true)),
         painel::linha("computer-symbolic", t("Este computador"), t("Conectado"), painel::ponto(true)),
         SegundoPlanoDaDazudir(),
         painel::textoMudo(t("Rotinas no PC rodam quando um PC com o Zerezi estiver ligado"))});
  }

  GtkWidget* objetivos() {
    std::vector<GtkWidget*> filhos;
    EstadoDoPainel* ps = &p;
    const std::string id = d.id;
    for (const Objetivo& o : d.objetivos) {
      GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
      gtk_widget_set_name(l, ("dazudir-objetivo-" + o.id).c_str());
      gtk_widget_set_halign(l, GTK_ALIGN_FILL);
      GtkWidget* caixa = gtk_check_button_new();
      gtk_widget_set_name(caixa, ("dazudir-objetivo-feito-" + o.id).c_str());
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(caixa), o.feito);
      atk_object_set_name(gtk_widget_get_accessible(caixa), o.texto.c_str());
      const std::string oid = o.id;
      g_object_set_data_full(
          G_OBJECT(caixa), "objetivo", new std::string(oid), +[](gpointer s) { delete static_cast<std::string*>(s); });
      g_signal_connect(caixa, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer pp) {
                         auto* ps = static_cast<EstadoDoPainel*>(pp);
                         const std::string oid = *static_cast<std::string*>(g_object_get_data(G_OBJECT(b), "objetivo"));
                         const bool feito = gtk_toggle_button_get_active(b);
                         std::string id = ps->dazudirId;
                         ps->acao([id, oid, feito] { return DazudirsEstado::instance().marcar(id, oid, feito); },
                                  "marcar objetivo");
                       }),
                       ps);
      GtkWidget* texto = gtk_label_new(o.texto.c_str());
      gtk_label_set_xalign(GTK_LABEL(texto), 0);
      gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
      gtk_label_set_line_wrap_mode(GTK_LABEL(texto), PANGO_WRAP_WORD_CHAR);
      GtkWidget* remover =
          gtk::botaoDeIcone("window-close-symbolic", ("dazudir-objetivo-remover-" + o.id).c_str(), t("Remover"));
      gtk::aoClicar(remover, [ps, id, oid] {
        ps->acao([id, oid] { return DazudirsEstado::instance().remover(id, oid); }, "remover objetivo");
      });
      gtk_box_pack_start(GTK_BOX(l), caixa, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(l), texto, TRUE, TRUE, 0);
      gtk_box_pack_end(GTK_BOX(l), remover, FALSE, FALSE, 0);
      filhos.push_back(l);
      const std::string rotinaDaMissao = MissoesDaDazudir::rotinaId(o.id);
      const bool temMissao = std::any_of(d.rotinas.begin(), d.rotinas.end(),
                                         [&](const RotinaDaDazudir& r) { return r.id == rotinaDaMissao; });
      if (!o.feito && !temMissao) {
        GtkWidget* missao = botaoDoPainel(("dazudir-missao-" + o.id).c_str(), t("Trabalhar nisso até terminar"));
        Objetivo copia = o;
        gtk::aoClicar(missao, [ps, id, copia] {
          ps->acao([id, copia] { return MissoesDaDazudir::criar(id, copia); }, "criar missão");
        });
        filhos.push_back(missao);
      }
      GtkWidget* folga = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
      gtk_widget_set_size_request(folga, -1, 8);
      filhos.push_back(folga);
    }
    return painel::cartao(t("Objetivos"), filhos,
                          [ps, id] { ps->tarefas.disparar(adicionarObjetivo(ps, id), "adicionar objetivo"); });
  }

  static base::Tarefa<void> adicionarObjetivo(EstadoDoPainel* ps, std::string id) {
    auto pedido = pedirTextoDaDazudir(ps->raiz, t("Adicionar objetivo"));
    const auto texto = co_await std::move(pedido);
    // Still mounted: this task dies with the panel.
    if (!texto || base::aparar(*texto).empty()) co_return;
    const std::string t = *texto;
    ps->acao([id, t] { return DazudirsEstado::instance().adicionarObjetivo(id, t); }, "adicionar objetivo");
  }

  static base::Tarefa<void> editar(EstadoDoPainel* ps, std::string id, std::optional<RotinaDaDazudir> rotina) {
    auto edicao = editarRotina(ps->raiz, std::move(rotina), Automacoes::instance().aparelhoId);
    auto nova = co_await std::move(edicao);
    if (!nova) co_return;
    RotinaDaDazudir r = std::move(*nova);
    ps->acao([id, r] { return DazudirsEstado::instance().salvarRotina(id, r); }, "salvar rotina");
  }

  static void escolherDaRotina(EstadoDoPainel* ps, const std::string& id, const RotinaDaDazudir& r,
                               const std::string& valor) {
    const std::string rid = r.id;
    if (valor == "editar") {
      ps->tarefas.disparar(editar(ps, id, r), "editar rotina");
    } else if (valor == "excluir") {
      ps->acao([id, rid] { return DazudirsEstado::instance().removerRotina(id, rid); }, "excluir rotina");
    } else if (valor == "agora") {
      ps->acao([id, rid] { return DazudirsEstado::instance().executarRotina(id, rid); }, "executar rotina");
    }
  }

  static base::Tarefa<void> menuDaRotina(EstadoDoPainel* ps, std::string id, RotinaDaDazudir r, GtkWidget* origem,
                                         std::optional<largura::Ponto> ponto) {
    SecaoDoMenu<std::string> secao;
    if (ponto)
      secao.itens.push_back({.rotulo = t("Editar"),
                             .icone = "document-edit-symbolic",
                             .valor = "editar",
                             .chave = "dazudir-rotina-editar"});
    if (r.onde == "nuvem")
      secao.itens.push_back({.rotulo = t("Executar agora"),
                             .icone = "media-playback-start-symbolic",
                             .valor = "agora",
                             .chave = "dazudir-rotina-agora"});
    secao.itens.push_back({.rotulo = t("Excluir"),
                           .icone = "user-trash-symbolic",
                           .valor = "excluir",
                           .perigo = ponto.has_value(),
                           .chave = "dazudir-rotina-excluir"});
    std::vector<SecaoDoMenu<std::string>> secoes{std::move(secao)};
    std::optional<std::string> escolha;
    if (ponto) {
      auto menu = menuComSecoes<std::string>(origem, *ponto, std::move(secoes));
      escolha = co_await std::move(menu);
    } else {
      auto menu = menuNoControle<std::string>(origem, std::move(secoes));
      escolha = co_await std::move(menu);
    }
    if (escolha) escolherDaRotina(ps, id, r, *escolha);
  }

  GtkWidget* rotinas() {
    std::vector<GtkWidget*> filhos;
    EstadoDoPainel* ps = &p;
    const std::string id = d.id;
    for (const RotinaDaDazudir& r : d.rotinas) {
      GtkWidget* toque = gtk_button_new();
      gtk_widget_set_name(toque, ("dazudir-rotina-" + r.id).c_str());
      gtk_button_set_relief(GTK_BUTTON(toque), GTK_RELIEF_NONE);
      const std::string subtitulo = quandoDaRotina(r) + " · " + ondeDaRotina(r);
      GtkWidget* conteudo = painel::linha(r.onde == "pc" ? "computer-symbolic" : "weather-overcast-symbolic", r.titulo,
                                          subtitulo, nullptr);
      gtk_container_add(GTK_CONTAINER(toque), conteudo);
      atk_object_set_name(gtk_widget_get_accessible(toque), (r.titulo + ", " + subtitulo).c_str());
      if (!r.ativa) {
        // A switched-off routine's icon is drawn in the disabled colour.
        GList* filhosDaLinha = gtk_container_get_children(GTK_CONTAINER(conteudo));
        if (filhosDaLinha) gtk_widget_set_sensitive(GTK_WIDGET(filhosDaLinha->data), FALSE);
        g_list_free(filhosDaLinha);
      }
      RotinaDaDazudir copia = r;
      gtk::aoClicar(toque, [ps, id, copia] { ps->tarefas.disparar(editar(ps, id, copia), "editar rotina"); });
      GtkWidget* mais =
          gtk::botaoDeIcone("view-more-symbolic", ("dazudir-rotina-menu-" + r.id).c_str(), t("Mais opções"));
      gtk::aoClicar(mais, [ps, id, copia, mais] {
        ps->tarefas.disparar(menuDaRotina(ps, id, copia, mais, std::nullopt), "menu da rotina");
      });
      GtkWidget* envolto = comMenuDoPainel(toque, [ps, id, copia, toque](largura::Ponto ponto) {
        ps->tarefas.disparar(menuDaRotina(ps, id, copia, toque, ponto), "menu da rotina");
      });
      GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
      gtk_widget_set_halign(l, GTK_ALIGN_FILL);
      gtk_box_pack_start(GTK_BOX(l), envolto, TRUE, TRUE, 0);
      gtk_box_pack_end(GTK_BOX(l), mais, FALSE, FALSE, 0);
      gtk_widget_set_valign(mais, GTK_ALIGN_CENTER);
      filhos.push_back(l);
    }
    return painel::cartao(t("Rotinas"), filhos,
                          [ps, id] { ps->tarefas.disparar(editar(ps, id, std::nullopt), "nova rotina"); });
  }

  static base::Tarefa<void> adicionarPasta(EstadoDoPainel* ps, std::string id) {
    auto escolha = ps->opcoes.escolherPasta ? ps->opcoes.escolherPasta(ps->raiz) : escolherPastaNoSistema(ps->raiz);
    const auto pasta = co_await std::move(escolha);
    if (!pasta) co_return;
    auto pastas = DazudirsEstado::instance().pastasDe(id);
    if (std::find(pastas.begin(), pastas.end(), *pasta) != pastas.end()) co_return;
    pastas.push_back(*pasta);
    ps->acao([id, pastas] { return DazudirsEstado::instance().definirPastas(id, pastas); }, "adicionar pasta");
  }

  static void removerPasta(EstadoDoPainel* ps, const std::string& id, const std::string& caminho) {
    auto pastas = DazudirsEstado::instance().pastasDe(id);
    pastas.erase(std::remove(pastas.begin(), pastas.end(), caminho), pastas.end());
    ps->acao([id, pastas] { return DazudirsEstado::instance().definirPastas(id, pastas); }, "remover pasta");
  }

  static base::Tarefa<void> menuDaPasta(EstadoDoPainel* ps, std::string id, std::string caminho, GtkWidget* origem,
                                        largura::Ponto ponto) {
    std::vector<SecaoDoMenu<std::string>> secoes{
        {.itens = {{.rotulo = t("Copiar caminho"), .icone = "edit-copy-symbolic", .valor = "copiar"},
                   {.rotulo = t("Remover"), .icone = "list-remove-symbolic", .valor = "remover"}}}};
    auto menu = menuComSecoes<std::string>(origem, ponto, std::move(secoes));
    const auto escolha = co_await std::move(menu);
    if (!escolha) co_return;
    if (*escolha == "copiar") {
      gtk_clipboard_set_text(gtk_widget_get_clipboard(origem, GDK_SELECTION_CLIPBOARD), caminho.c_str(), -1);
    } else if (*escolha == "remover") {
      removerPasta(ps, id, caminho);
    }
  }

  GtkWidget* pastas() {
    std::vector<GtkWidget*> filhos{painel::textoMudo(t("Só neste computador"))};
    EstadoDoPainel* ps = &p;
    const std::string id = d.id;
    int i = 0;
    for (const std::string& caminho : DazudirsEstado::instance().pastasDe(id)) {
      GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
      gtk_widget_set_name(l, ("dazudir-pasta-" + std::to_string(i)).c_str());
      gtk_widget_set_halign(l, GTK_ALIGN_FILL);
      GtkWidget* rotulo = gtk_label_new(caminho.c_str());
      gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
      gtk_label_set_line_wrap(GTK_LABEL(rotulo), TRUE);
      gtk_label_set_line_wrap_mode(GTK_LABEL(rotulo), PANGO_WRAP_CHAR);
      gtk_label_set_lines(GTK_LABEL(rotulo), 2);
      gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
      GtkWidget* remover = gtk::botaoDeIcone("window-close-symbolic",
                                             ("dazudir-pasta-remover-" + std::to_string(i)).c_str(), t("Remover"));
      gtk::aoClicar(remover, [ps, id, caminho] { removerPasta(ps, id, caminho); });
      GtkWidget* caixa = gtk_event_box_new();
      gtk_widget_set_can_focus(caixa, TRUE);
      atk_object_set_name(gtk_widget_get_accessible(caixa), caminho.c_str());
      gtk_container_add(GTK_CONTAINER(caixa), rotulo);
      GtkWidget* envolto = comMenuDoPainel(caixa, [ps, id, caminho, caixa](largura::Ponto ponto) {
        ps->tarefas.disparar(menuDaPasta(ps, id, caminho, caixa, ponto), "menu da pasta");
      });
      gtk_box_pack_start(GTK_BOX(l), envolto, TRUE, TRUE, 0);
      gtk_box_pack_end(GTK_BOX(l), remover, FALSE, FALSE, 0);
      filhos.push_back(l);
      ++i;
    }
    return painel::cartao(t("Pastas que ela pode usar"), filhos,
                          [ps, id] { ps->tarefas.disparar(adicionarPasta(ps, id), "adicionar pasta"); });
  }

  static base::Tarefa<void> analisar(EstadoDoPainel* ps, Dazudir dazudir) {
    auto& motor = DazudirsEstado::instance();
    const std::string conta = motor.contaDoApp();
    auto dialogo =
        DialogoAnaliseDoPc(ps->raiz, dazudir, motor.pastasDe(dazudir.id), fontesDoProcesso(ps->app.store, ps->app.db));
    const auto texto = co_await std::move(dialogo);
    if (!texto || motor.contaDoApp() != conta) co_return;
    AppState* app = &ps->app;
    const std::string id = dazudir.id, enviado = *texto;
    ps->acao(
        [app, id, conta, enviado]() -> base::Tarefa<void> {
          auto& motor = DazudirsEstado::instance();
          auto abertura = dazudir_page::abrirParaEnviar(*app, id, conta);
          const auto conversaId = co_await std::move(abertura);
          if (!conversaId) co_return;
          auto envio = motorDeTurnos(*app).sendEm(*conversaId, enviado);
          const ResultadoEnvio r = co_await std::move(envio);
          AtividadeDaDazudir a;
          a.titulo = t("Análise do computador");
          a.tipo = "tarefa";
          a.estado = r == ResultadoEnvio::enviado ? "ok" : "pedindo";
          a.onde = "pc";
          a.quando =
              std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
          auto relato = motor.relatarAtividade(id, a);
          co_await std::move(relato);
        },
        "análise do computador");
  }

  GtkWidget* analise() {
    GtkWidget* b = botaoDoPainel("dazudir-analisar-pc", t("Escolher escopo"), "system-search-symbolic");
    EstadoDoPainel* ps = &p;
    Dazudir copia = d;
    gtk::aoClicar(b, [ps, copia] { ps->tarefas.disparar(analisar(ps, copia), "análise do computador"); });
    return painel::cartao(t("Analisar meu computador"), {b});
  }

  GtkWidget* atividade() {
    std::vector<GtkWidget*> filhos;
    if (d.atividade.empty()) filhos.push_back(painel::textoMudo(t("Ainda não há atividade.")));
    const std::size_t n = std::min<std::size_t>(d.atividade.size(), 20);
    for (std::size_t i = 0; i < n; ++i) {
      const auto& a = d.atividade[i];
      const char* icone = a.estado == "erro"      ? "dialog-error-symbolic"
                          : a.estado == "rodando" ? "content-loading-symbolic"
                                                  : "emblem-ok-symbolic";
      GtkWidget* l = painel::linha(icone, a.titulo, haQuanto(a.quando) + " · " + ondeDaAtividade(a.onde), nullptr);
      gtk_widget_set_name(l, ("dazudir-atividade-" + std::to_string(i)).c_str());
      if (GList* primeiro = gtk_container_get_children(GTK_CONTAINER(l))) {
        estiloLocal(GTK_WIDGET(primeiro->data),
                    a.estado == "erro" ? "color: @error_color;" : "color: @theme_selected_bg_color;");
        g_list_free(primeiro);
      }
      filhos.push_back(l);
    }
    return painel::cartao(t("Atividade recente"), filhos);
  }

  GtkWidget* resultados() {
    std::vector<GtkWidget*> filhos{painel::textoMudo(t("Os resultados ficam na conversa desta Dazudir."))};
    const auto conversa = DazudirsEstado::instance().conversaDe(d.id);
    if (conversa) filhos.push_back(ResultadosDaDazudir(p.app, d.id));
    int n = 0;
    AppState* app = &p.app;
    for (const Tarefa& tarefa : Tarefas::instance().daConversa(conversa.value_or(""))) {
      if (tarefa.estado != EstadoTarefa::terminou && tarefa.estado != EstadoTarefa::falhou) continue;
      if (n++ >= 10) break;
      GtkWidget* toque = gtk_button_new();
      gtk_widget_set_name(toque, ("dazudir-resultado-" + tarefa.id).c_str());
      gtk_button_set_relief(GTK_BUTTON(toque), GTK_RELIEF_NONE);
      gtk_container_add(
          GTK_CONTAINER(toque),
          painel::linha(tarefa.estado == EstadoTarefa::terminou ? "object-select-symbolic" : "dialog-error-symbolic",
                        tarefa.titulo, "", nullptr));
      atk_object_set_name(gtk_widget_get_accessible(toque), tarefa.titulo.c_str());
      const std::string id = d.id;
      const std::optional<std::string> conversaId = conversa;
      gtk::aoClicar(toque, [app, id, conversaId, toque] {
        Navegador* nav = navegadorDe(toque);
        if (!nav) return;
        abrirTela(
            "dazudir-resultados-" + id,
            [app, conversaId] {
              GtkWidget* tela = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
              GtkWidget* barra = gtk_header_bar_new();
              gtk_header_bar_set_title(GTK_HEADER_BAR(barra), t("Resultados"));
              gtk_box_pack_start(GTK_BOX(tela), barra, FALSE, FALSE, 0);
              GtkWidget* tarefas = TarefasPainel({.estado = *app, .conversaId = conversaId.value_or("")});
              gtk_widget_set_vexpand(tarefas, TRUE);
              gtk_box_pack_start(GTK_BOX(tela), tarefas, TRUE, TRUE, 0);
              gtk_widget_show_all(tela);
              return tela;
            },
            *nav, std::nullopt);
      });
      gtk_widget_set_halign(toque, GTK_ALIGN_FILL);
      filhos.push_back(toque);
    }
    GtkWidget* folga = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_size_request(folga, -1, 8);
    filhos.push_back(folga);
    GtkWidget* buscar = botaoDoPainel("dazudir-buscar-resultados", t("Buscar resultados"));
    EstadoDoPainel* ps = &p;
    gtk::aoClicar(buscar,
                  [ps] { ps->acao([] { return DazudirsEstado::instance().puxarRelatorios(); }, "buscar resultados"); });
    filhos.push_back(buscar);
    return painel::cartao(t("Resultados"), filhos);
  }

  GtkWidget* diario() {
    return painel::cartao(t("Diário de bordo"), {diarioNoPainel(DazudirsEstado::instance().contaDoApp(), d.id)});
  }

  void montar() {
    GtkWidget* c = p.coluna;
    EstadoDoPainel* ps = &p;
    gtk_box_pack_start(GTK_BOX(c), avatar(), FALSE, FALSE, 0);
    GtkWidget* nome = gtk_label_new(d.nome.c_str());
    gtk_widget_set_name(nome, "dazudir-nome");
    estiloLocal(nome, "font-size: 1.5em; font-weight: bold;");
    gtk_label_set_line_wrap(GTK_LABEL(nome), TRUE);
    gtk_label_set_justify(GTK_LABEL(nome), GTK_JUSTIFY_CENTER);
    gtk_box_pack_start(GTK_BOX(c), nome, FALSE, FALSE, 0);
    GtkWidget* estado = gtk_label_new(d.pausada() ? t("Pausada") : ativaHa(d.ativaDesde).c_str());
    gtk_widget_set_name(estado, "dazudir-estado");
    gtk_style_context_add_class(gtk_widget_get_style_context(estado), "dim-label");
    gtk_box_pack_start(GTK_BOX(c), estado, FALSE, FALSE, 0);
    GtkWidget* personalizar = botaoDoPainel("dazudir-personalizar", t("Personalizar"));
    Dazudir copia = d;
    gtk::aoClicar(personalizar,
                  [ps, copia] { ps->tarefas.disparar(personalizarDazudir(ps->raiz, copia), "personalizar"); });
    gtk_box_pack_start(GTK_BOX(c), personalizar, FALSE, FALSE, 0);
    for (GtkWidget* w : {computadores(), ContasConectadasCard(p, d), objetivos(), rotinas(), pastas(), analise(),
                         atividade(), resultados(), diario()})
      gtk_box_pack_start(GTK_BOX(c), w, FALSE, FALSE, 0);
    const bool temAlguma = !DazudirsEstado::instance().dazudirs.empty();
    GtkWidget* criar =
        botaoDoPainel("dazudir-criar-outra", temAlguma ? t("Criar outra Dazudir") : t("Criar sua Dazudir"));
    gtk::aoClicar(criar, [ps] { ps->tarefas.disparar(personalizarDazudir(ps->raiz, std::nullopt), "criar Dazudir"); });
    gtk_box_pack_start(GTK_BOX(c), criar, FALSE, FALSE, 0);
  }
};

// What the cards show, so an unrelated change rebuilds nothing (and keeps
// the focus where it is).
std::string assinaturaDoPainel(const EstadoDoPainel& p, const Dazudir& d) {
  auto& motor = DazudirsEstado::instance();
  nlohmann::json a = nlohmann::json::array();
  a.push_back(d.toJson().dump());
  a.push_back(motor.pastasDe(d.id));
  a.push_back(motor.conversaDe(d.id).value_or(""));
  a.push_back(motor.dazudirs.empty());
  const std::string conta = motor.contaDoApp();
  a.push_back(conta);
  const auto contas = p.contas.find(conta);
  a.push_back(contas == p.contas.end() || !*contas->second
                  ? std::string("-")
                  : std::to_string((*contas->second)->gmail) + std::to_string((*contas->second)->agenda) +
                        std::to_string((*contas->second)->drive));
  for (const Tarefa& t : Tarefas::instance().daConversa(motor.conversaDe(d.id).value_or("")))
    if (t.estado == EstadoTarefa::terminou || t.estado == EstadoTarefa::falhou) a.push_back(t.id + t.titulo);
  a.push_back(Automacoes::instance().aparelhoId);
  return a.dump();
}

} // namespace

void EstadoDoPainel::atualizar(bool sempre) {
  const auto d = DazudirsEstado::instance().porId(dazudirId);
  if (!d) {
    gtk_widget_hide(raiz);
    gtk_widget_set_no_show_all(raiz, TRUE);
    if (!mostrado.empty()) gtk::esvaziar(coluna);
    mostrado.clear();
    return;
  }
  const std::string assinatura = assinaturaDoPainel(*this, *d);
  if (!sempre && assinatura == mostrado) return;
  mostrado = assinatura;
  GtkAdjustment* rolagem = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(raiz));
  const double onde = gtk_adjustment_get_value(rolagem);
  gtk::esvaziar(coluna);
  ConstrucaoDoPainel{*this, *d}.montar();
  gtk_widget_set_no_show_all(raiz, FALSE);
  gtk_widget_show_all(raiz);
  gtk_adjustment_set_value(rolagem, onde);
}

GtkWidget* PainelDaDazudir(AppState& estado, std::string dazudirId, OpcoesDoPainelDaDazudir opcoes) {
  auto* p = new EstadoDoPainel(estado, std::move(dazudirId), std::move(opcoes));
  GtkWidget* fora = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(fora, "dazudir-painel-raiz");
  p->raiz = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(p->raiz, "dazudir-painel");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(p->raiz), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_vexpand(p->raiz, TRUE);
  p->coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 16);
  gtk_container_set_border_width(GTK_CONTAINER(p->coluna), 16);
  gtk_container_add(GTK_CONTAINER(p->raiz), p->coluna);
  gtk_container_set_focus_vadjustment(GTK_CONTAINER(p->coluna),
                                      gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(p->raiz)));
  gtk_box_pack_start(GTK_BOX(fora), p->raiz, TRUE, TRUE, 0);
  g_object_set_data_full(
      G_OBJECT(fora), "dazudir-painel", p, +[](gpointer d) { delete static_cast<EstadoDoPainel*>(d); });
  dazudir_page::ouvir(fora, DazudirsEstado::instance(), [p] { p->atualizar(); });
  dazudir_page::ouvir(fora, Tarefas::instance(), [p] { p->atualizar(); });
  p->atualizar(true);
  gtk_widget_show(fora);
  return fora;
}

} // namespace zerezi
