#include "ui/bancada/bancada.hpp"

#include <gtk/gtk.h>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "core/area_trabalho/visualizadores_de_arquivo.hpp"
#include "data/registros/conversation.hpp"
#include "textos/idioma.hpp"
#include "ui/bancada/resumo_painel.hpp"
#include "ui/biblioteca/biblioteca_page.hpp"
#include "ui/navegador_painel/navegador_painel.hpp"
#include "ui/projeto_painel/projeto_painel.hpp"
#include "ui/projeto_painel/visualizador_arquivo.hpp"
#include "ui/tarefas_painel/tarefas_painel.hpp"
#include "ui/terminal/terminal_view.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace bancada {

std::optional<AcaoDoAtalho> acaoDoAtalho(unsigned keyval, unsigned modificadores) {
  constexpr unsigned kConsiderados = GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK |
                                     GDK_META_MASK | GDK_HYPER_MASK;
  const unsigned m = modificadores & kConsiderados;
  const unsigned k = gdk_keyval_to_lower(keyval);
  if (m == GDK_CONTROL_MASK) {
    if (k == GDK_KEY_grave || k == GDK_KEY_j) return AcaoDoAtalho::alternarDoca;
    if (k == GDK_KEY_comma) return AcaoDoAtalho::ajustes;
    return std::nullopt;
  }
  if (m != (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return std::nullopt;
  switch (k) {
  case GDK_KEY_s: return AcaoDoAtalho::resumo;
  case GDK_KEY_t: return AcaoDoAtalho::terminal;
  case GDK_KEY_n: return AcaoDoAtalho::navegador;
  case GDK_KEY_p: return AcaoDoAtalho::projeto;
  case GDK_KEY_l: return AcaoDoAtalho::biblioteca;
  default: return std::nullopt;
  }
}

std::string tituloDoPainel(Painel p) {
  switch (p) {
  case Painel::projeto: return t("Projeto");
  case Painel::arquivo: return t("Visualizador");
  case Painel::biblioteca: return t("Biblioteca");
  case Painel::resumo: return t("Resumo");
  case Painel::terminal: return t("Terminal");
  case Painel::navegador: return t("Navegador");
  case Painel::tarefas: return t("Tarefas");
  }
  return {};
}

} // namespace bancada

namespace {

const char* iconeDoCabecalho(Painel p) {
  switch (p) {
  case Painel::projeto: return "folder-saved-search-symbolic";
  case Painel::arquivo: return "text-x-generic-symbolic";
  case Painel::biblioteca: return "folder-pictures-symbolic";
  case Painel::resumo: return "view-list-symbolic";
  case Painel::terminal: return "utilities-terminal-symbolic";
  case Painel::navegador: return "web-browser-symbolic";
  case Painel::tarefas: return "checkbox-checked-symbolic";
  }
  return "";
}

void instalarEstiloDaBancada() {
  static bool instalado = false;
  if (instalado) return;
  instalado = gtk::instalarCss(".bancada-lateral { border-left: 1px solid alpha(@theme_fg_color, 0.12); }\n"
                               ".bancada-cabecalho { min-height: 38px; padding: 0 6px 0 10px; "
                               "border-bottom: 1px solid alpha(@theme_fg_color, 0.12); }\n"
                               ".bancada-titulo { font-weight: 600; }\n");
}

struct FrameDaBancada;
// The frames on screen, for the shortcut handler the terminal calls.
std::vector<FrameDaBancada*>& framesDaBancada() {
  static std::vector<FrameDaBancada*> f;
  return f;
}

struct FrameDaBancada {
  AppState& estado;
  std::function<void()> abrirAjustes;
  GtkWidget* raiz = nullptr;
  GtkWidget* lado = nullptr;
  GtkWidget* icone = nullptr;
  GtkWidget* titulo = nullptr;
  GtkWidget* lugar = nullptr;
  GtkWidget* conteudo = nullptr;
  std::string chaveDoConteudo;
  std::optional<Painel> mostrado;
  std::optional<std::string> conversaId;
  bool modoZu = false, modoCodigo = false;
  bool posicionando = false;
  bool posicionado = false;
  int larguraVista = -1;
  base::Ouvivel::Id ouvinteArea = 0, ouvinteEstado = 0, ouvinteAbas = 0;
  GtkWidget* janela = nullptr;
  gulong sinalDaJanela = 0;

  void lerConversa() {
    AreaTrabalho& a = AreaTrabalho::instance();
    conversaId = a.conversaAtual ? a.conversaAtual() : std::nullopt;
    modoZu = a.modoZu && a.modoZu();
    modoCodigo = a.modoCodigo && a.modoCodigo();
  }

  // Only a new conversation, ZU mode or coding flag rebuilds: a streaming
  // answer notifies the state all the time.
  void trocouConversa() {
    const auto antes = conversaId;
    const bool zu = modoZu, codigo = modoCodigo;
    lerConversa();
    if (antes != conversaId || zu != modoZu || codigo != modoCodigo) reconstruir();
  }

  std::string chaveDe(Painel p) const {
    const std::string id = conversaId.value_or(AreaTrabalho::kChaveAvulsa);
    switch (p) {
    case Painel::projeto: return "proj-" + id;
    case Painel::arquivo: {
      // The viewer follows its tabs itself; only having none shows another view.
      const auto* abas = VisualizadoresDeArquivo::instance().abasDe(id);
      return abas && !abas->arquivos.empty() ? "arquivo-abas-" + id : "arquivo-";
    }
    case Painel::biblioteca: return "biblioteca-" + id;
    case Painel::resumo: return "resumo-" + id;
    case Painel::terminal: return "term-" + id;
    case Painel::navegador: return "web-" + id;
    case Painel::tarefas: return "tarefas-" + id;
    }
    return {};
  }

  static GtkWidget* textoCentrado(const std::string& texto) {
    GtkWidget* l = gtk_label_new(texto.c_str());
    gtk_widget_set_name(l, "bancada-vazia");
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_label_set_justify(GTK_LABEL(l), GTK_JUSTIFY_CENTER);
    gtk_widget_set_margin_start(l, 24);
    gtk_widget_set_margin_end(l, 24);
    gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
    return l;
  }

  GtkWidget* criarConteudo(Painel p) {
    const std::string id = base::aparar(conversaId.value_or(""));
    if (id.empty()) return textoCentrado(t("Abra uma conversa primeiro."));
    switch (p) {
    case Painel::projeto:
      return ProjetoPainel(estado, {.conversaId = id, .aoFechar = [] {
                                      AreaTrabalho::instance().abrirPainelEm(Painel::projeto);
                                    }});
    case Painel::arquivo: {
      const auto* abas = VisualizadoresDeArquivo::instance().abasDe(id);
      if (!abas || abas->arquivos.empty())
        return textoCentrado(t("Abra um arquivo da conversa ou do projeto para visualizar."));
      return VisualizadorArquivo(estado, id);
    }
    case Painel::biblioteca: return BibliotecaPage(estado, id, true);
    case Painel::resumo: return ResumoPainel(estado, {}, id);
    case Painel::terminal: return TerminalView(id);
    case Painel::navegador: return NavegadorPainel(id);
    case Painel::tarefas: return TarefasPainel({.estado = estado, .conversaId = id});
    }
    return textoCentrado("");
  }

  void reconstruir() {
    if (!raiz) return;
    const auto p = AreaTrabalho::instance().lateralAberto();
    mostrado = p;
    if (!p) {
      posicionado = false;
      if (conteudo) gtk_widget_destroy(conteudo);
      conteudo = nullptr;
      chaveDoConteudo.clear();
      gtk_widget_hide(lado);
      return;
    }
    gtk_image_set_from_icon_name(GTK_IMAGE(icone), iconeDoCabecalho(*p), GTK_ICON_SIZE_MENU);
    gtk::definirTexto(titulo, bancada::tituloDoPainel(*p));
    const std::string chave = chaveDe(*p);
    if (chave != chaveDoConteudo || !conteudo) {
      if (conteudo) gtk_widget_destroy(conteudo);
      chaveDoConteudo = chave;
      conteudo = criarConteudo(*p);
      gtk_widget_set_vexpand(conteudo, TRUE);
      gtk_box_pack_start(GTK_BOX(lugar), conteudo, TRUE, TRUE, 0);
      gtk_widget_show_all(conteudo);
    }
    gtk_widget_show(lado);
    posicionar();
  }

  // The handle's width as laid out: what lies between the chat and the panel.
  int alcaMedida = -1;
  int alcaDoPaned() const {
    if (alcaMedida >= 0) return alcaMedida;
    int alca = 0;
    gtk_widget_style_get(raiz, "handle-size", &alca, nullptr);
    return alca;
  }
  void ladoAlocado(int largura) {
    const int total = gtk_widget_get_allocated_width(raiz);
    const int medida = total - gtk_paned_get_position(GTK_PANED(raiz)) - largura;
    if (largura > 1 && medida >= 0 && medida != alcaMedida) {
      alcaMedida = medida;
      posicionar();
    }
  }

  // The split follows the stored width of the side panel.
  void posicionar() {
    const int total = gtk_widget_get_allocated_width(raiz);
    if (total <= 1 || !gtk_widget_get_visible(lado)) return;
    const int alca = alcaDoPaned();
    const int largura = static_cast<int>(AreaTrabalho::instance().largura());
    const int posicao = std::max(0, total - largura - alca);
    if (gtk_paned_get_position(GTK_PANED(raiz)) == posicao) return;
    posicionando = true;
    gtk_paned_set_position(GTK_PANED(raiz), posicao);
    posicionando = false;
    posicionado = true;
  }

  // A drag of the handle: the panel's new width becomes a drag step.
  void arrastou() {
    if (posicionando || !posicionado || !gtk_widget_get_visible(lado)) return;
    const int total = gtk_widget_get_allocated_width(raiz);
    if (total <= 1 || total != larguraVista) return;
    const double nova = total - gtk_paned_get_position(GTK_PANED(raiz)) - alcaDoPaned();
    const double atual = AreaTrabalho::instance().largura();
    if (std::abs(nova - atual) < 1) return;
    AreaTrabalho::instance().redimensionarPainel(atual - nova);
  }

  bool executar(bancada::AcaoDoAtalho acao) {
    AreaTrabalho& a = AreaTrabalho::instance();
    using bancada::AcaoDoAtalho;
    switch (acao) {
    case AcaoDoAtalho::alternarDoca: a.alternarDoca(); return true;
    case AcaoDoAtalho::resumo: a.abrirPainelEm(Painel::resumo); return true;
    case AcaoDoAtalho::terminal: a.abrirPainelEm(Painel::terminal); return true;
    case AcaoDoAtalho::navegador: a.abrirPainelEm(Painel::navegador); return true;
    case AcaoDoAtalho::projeto: a.abrirPainelEm(Painel::projeto); return true;
    case AcaoDoAtalho::biblioteca: a.abrirPainelEm(Painel::biblioteca); return true;
    case AcaoDoAtalho::ajustes:
      if (!gtk_widget_get_mapped(raiz) || !abrirAjustes) return false;
      abrirAjustes();
      return true;
    }
    return false;
  }

  void seguirJanela() {
    GtkWidget* topo = gtk_widget_get_toplevel(raiz);
    if (!GTK_IS_WINDOW(topo)) topo = nullptr;
    if (topo == janela) return;
    soltarJanela();
    janela = topo;
    if (!janela) return;
    // Ahead of the focused widget, so a text field or the terminal does not eat them.
    sinalDaJanela = g_signal_connect(janela, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer d) -> gboolean {
                                       auto* f = static_cast<FrameDaBancada*>(d);
                                       if (!gtk_widget_get_mapped(f->raiz)) return FALSE;
                                       auto acao = bancada::acaoDoAtalho(e->keyval, e->state);
                                       return acao && f->executar(*acao);
                                     }),
                                     this);
  }

  void soltarJanela() {
    if (janela && sinalDaJanela) g_signal_handler_disconnect(janela, sinalDaJanela);
    janela = nullptr;
    sinalDaJanela = 0;
  }

  void parar() {
    soltarJanela();
    auto& frames = framesDaBancada();
    frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
    if (ouvinteArea) AreaTrabalho::instance().removerOuvinte(ouvinteArea);
    if (ouvinteEstado) nucleo(estado).removerOuvinte(ouvinteEstado);
    if (ouvinteAbas) VisualizadoresDeArquivo::instance().removerOuvinte(ouvinteAbas);
    ouvinteArea = ouvinteEstado = ouvinteAbas = 0;
    raiz = nullptr;
    conteudo = nullptr;
  }
};

} // namespace

bool atalhoDaBancada(const GdkEventKey* e) {
  if (!e) return false;
  auto acao = bancada::acaoDoAtalho(e->keyval, e->state);
  if (!acao) return false;
  for (FrameDaBancada* f : framesDaBancada())
    if (f->raiz && gtk_widget_get_mapped(f->raiz)) return f->executar(*acao);
  return false;
}

GtkWidget* Bancada(AppState& estado, GtkWidget* chat, std::function<void()> abrirAjustes) {
  instalarEstiloDaBancada();
  auto* f = new FrameDaBancada{.estado = estado, .abrirAjustes = std::move(abrirAjustes)};
  f->raiz = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_name(f->raiz, "bancada");
  gtk_widget_set_hexpand(f->raiz, TRUE);
  gtk_widget_set_vexpand(f->raiz, TRUE);
  gtk_paned_pack1(GTK_PANED(f->raiz), chat, TRUE, FALSE);

  f->lado = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(f->lado, "bancada-lateral");
  gtk_style_context_add_class(gtk_widget_get_style_context(f->lado), "bancada-lateral");
  gtk_widget_set_size_request(f->lado, static_cast<int>(area_trabalho::kLarguraDoPainelMinima), -1);
  gtk_widget_set_no_show_all(f->lado, TRUE);
  GtkWidget* cabecalho = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(cabecalho, "bancada-cabecalho");
  gtk_style_context_add_class(gtk_widget_get_style_context(cabecalho), "bancada-cabecalho");
  f->icone = gtk_image_new();
  f->titulo = gtk_label_new("");
  gtk_widget_set_name(f->titulo, "bancada-titulo");
  gtk_style_context_add_class(gtk_widget_get_style_context(f->titulo), "bancada-titulo");
  gtk_label_set_ellipsize(GTK_LABEL(f->titulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(f->titulo), 0);
  GtkWidget* fechar = gtk::botaoDeIcone("window-close-symbolic", "bancada-fechar-painel", t("Fechar painel"));
  gtk::aoClicar(fechar, [f] {
    if (f->mostrado) AreaTrabalho::instance().abrirPainelEm(*f->mostrado);
  });
  gtk_box_pack_start(GTK_BOX(cabecalho), f->icone, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cabecalho), f->titulo, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(cabecalho), fechar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(f->lado), cabecalho, FALSE, FALSE, 0);
  gtk_widget_show_all(cabecalho);
  f->lugar = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(f->lado), f->lugar, TRUE, TRUE, 0);
  gtk_widget_show(f->lugar);
  gtk_paned_pack2(GTK_PANED(f->raiz), f->lado, FALSE, FALSE);

  g_object_set_data_full(G_OBJECT(f->raiz), "zerezi-bancada", f, [](gpointer d) {
    auto* f = static_cast<FrameDaBancada*>(d);
    f->parar();
    delete f;
  });
  g_signal_connect(f->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<FrameDaBancada*>(d)->parar(); }), f);
  g_signal_connect(f->raiz, "hierarchy-changed",
                   G_CALLBACK(+[](GtkWidget*, GtkWidget*, gpointer d) { static_cast<FrameDaBancada*>(d)->seguirJanela(); }), f);
  g_signal_connect(f->raiz, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* a, gpointer d) {
                     auto* f = static_cast<FrameDaBancada*>(d);
                     if (a->width == f->larguraVista) return;
                     f->larguraVista = a->width;
                     f->posicionar();
                   }),
                   f);
  g_signal_connect(f->lado, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* a, gpointer d) {
                     static_cast<FrameDaBancada*>(d)->ladoAlocado(a->width);
                   }),
                   f);
  g_signal_connect(f->raiz, "notify::position",
                   G_CALLBACK(+[](GObject*, GParamSpec*, gpointer d) { static_cast<FrameDaBancada*>(d)->arrastou(); }), f);
  f->ouvinteArea = AreaTrabalho::instance().adicionarOuvinte([f] { f->reconstruir(); });
  f->ouvinteEstado = nucleo(estado).adicionarOuvinte([f] { f->trocouConversa(); });
  f->ouvinteAbas = VisualizadoresDeArquivo::instance().adicionarOuvinte([f] {
    if (f->mostrado == Painel::arquivo) f->reconstruir();
  });
  framesDaBancada().push_back(f);
  f->lerConversa();
  f->reconstruir();
  return f->raiz;
}

} // namespace zerezi
