#include "ui/raiz/varnoque_ze_rav.hpp"

#include <gtk/gtk.h>

#include <cstring>

#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "motor/entrada.hpp"
#include "textos/idioma.hpp"
#include "ui/boas_vindas/onboarding_page.hpp"
#include "ui/chat/chat_page.hpp"
#include "ui/identidade_servidor/pergunta_de_identidade.hpp"
#include "ui/moldura/moldura_desktop.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"
#include "ui/tela_no_layout/telas_no_layout.hpp"
#include "ui/vista/telas_de_arranque.hpp"
#include "ui/vista/tema.hpp"
#include "vexo/captura.hpp"

namespace zerezi {

namespace {

std::optional<double>& escalaDoSistemaFixa() {
  static std::optional<double> e;
  return e;
}

GSettings* interfaceDoDesktop() {
  static GSettings* s = [] () -> GSettings* {
    GSettingsSchemaSource* fonte = g_settings_schema_source_get_default();
    if (!fonte) return nullptr;
    GSettingsSchema* esquema = g_settings_schema_source_lookup(fonte, "org.gnome.desktop.interface", TRUE);
    if (!esquema) return nullptr;
    g_settings_schema_unref(esquema);
    return g_settings_new("org.gnome.desktop.interface");
  }();
  return s;
}

double escalaDoSistema() {
  if (escalaDoSistemaFixa()) return *escalaDoSistemaFixa();
  GSettings* s = interfaceDoDesktop();
  if (!s) return 1.0;
  GSettingsSchema* esquema = nullptr;
  g_object_get(s, "settings-schema", &esquema, nullptr);
  const bool tem = esquema && g_settings_schema_has_key(esquema, "text-scaling-factor");
  if (esquema) g_settings_schema_unref(esquema);
  return tem ? g_settings_get_double(s, "text-scaling-factor") : 1.0;
}

// Read once, before the view sets the toolkit's dark preference itself.
bool sistemaPrefereEscuro() {
  static const bool escuro = [] {
    if (GSettings* s = interfaceDoDesktop()) {
      GSettingsSchema* esquema = nullptr;
      g_object_get(s, "settings-schema", &esquema, nullptr);
      const bool tem = esquema && g_settings_schema_has_key(esquema, "color-scheme");
      if (esquema) g_settings_schema_unref(esquema);
      if (tem) {
        gchar* v = g_settings_get_string(s, "color-scheme");
        const bool e = g_strcmp0(v, "prefer-dark") == 0;
        g_free(v);
        if (e) return true;
      }
    }
    GtkSettings* g = gtk_settings_get_default();
    if (!g) return false;
    gboolean preferido = FALSE;
    gchar* nome = nullptr;
    g_object_get(g, "gtk-application-prefer-dark-theme", &preferido, "gtk-theme-name", &nome, nullptr);
    gchar* baixo = nome ? g_ascii_strdown(nome, -1) : nullptr;
    const bool e = preferido || (baixo && g_strrstr(baixo, "dark"));
    g_free(baixo);
    g_free(nome);
    return e;
  }();
  return escuro;
}

} // namespace

void VarnoqueZeRav::definirEscalaDoSistema(std::optional<double> escala) { escalaDoSistemaFixa() = escala; }

GtkWidget* VarnoqueZeRav::criar(OpcoesDaVista opcoes) {
  auto* v = new VarnoqueZeRav(std::move(opcoes));
  return v->raiz_;
}

VarnoqueZeRav* VarnoqueZeRav::de(GtkWidget* w) {
  return w ? static_cast<VarnoqueZeRav*>(g_object_get_data(G_OBJECT(w), "zerezi-vista")) : nullptr;
}

VarnoqueZeRav::VarnoqueZeRav(OpcoesDaVista opcoes) : opcoes_(std::move(opcoes)) {
  if (opcoes_.paginaInicial) inicial_ = GTK_WIDGET(g_object_ref_sink(opcoes_.paginaInicial));
  opcoes_.paginaInicial = nullptr;

  raiz_ = gtk_event_box_new();
  gtk_widget_set_name(raiz_, "zerezi_raiz");
  g_object_set_data_full(G_OBJECT(raiz_), "zerezi-vista", this,
                         [](gpointer p) { delete static_cast<VarnoqueZeRav*>(p); });
  g_signal_connect(raiz_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* v = static_cast<VarnoqueZeRav*>(d);
                     if (v->ouvinte_ && v->estado_) nucleo(*v->estado_).removerOuvinte(v->ouvinte_);
                     v->ouvinte_ = 0;
                   }),
                   this);

  if (opcoes_.temaFixo) {
    aparencia_ = _Aparencia::daJanela(*opcoes_.temaFixo, opcoes_.escalaDoTexto);
    estado_ = opcoes_.estado;
  } else {
    estado_ = opcoes_.estado ? opcoes_.estado : &NucleoDoEstado::instance();
    aparencia_ = _Aparencia::de(*estado_);
    ouvinte_ = nucleo(*estado_).adicionarOuvinte([this] { _aoMudarOEstado(); });
    // Only the main window asks about unknown SSH hosts.
    if (opcoes_.barraPropria) instalarPerguntaDeIdentidade();
  }
  idioma_ = Idioma::atual();
  aplicarTema();
  construir();
}

VarnoqueZeRav::~VarnoqueZeRav() {
  if (ouvinte_ && estado_) nucleo(*estado_).removerOuvinte(ouvinte_);
  navegador_.reset();
  if (inicial_) g_object_unref(inicial_);
  if (provedor_) {
    if (GdkScreen* tela = gdk_screen_get_default())
      gtk_style_context_remove_provider_for_screen(tela, GTK_STYLE_PROVIDER(provedor_));
    g_object_unref(provedor_);
  }
}

GtkWidget* VarnoqueZeRav::paginaPrimeira() {
  if (inicial_) return inicial_;
  primeiraEChat_ = aparencia_.boasVindasFeitas;
  if (!estado_) estado_ = &NucleoDoEstado::instance();
  return primeiraEChat_ ? ChatPage(*estado_) : OnboardingPage(*estado_);
}

void VarnoqueZeRav::construir() {
  // The given start page survives a rebuild: take it out before the old tree goes.
  if (inicial_) {
    if (GtkWidget* pai = gtk_widget_get_parent(inicial_)) gtk_container_remove(GTK_CONTAINER(pai), inicial_);
  }
  if (GtkWidget* filho = gtk_bin_get_child(GTK_BIN(raiz_))) gtk_widget_destroy(filho);
  navegador_.reset();
  navegador_ = std::make_unique<PilhaDePaginas>();
  Navegador::definirRaiz(navegador_.get());
  navegador_->empilhar(paginaPrimeira());

  GtkWidget* w = AreaSeguraDoTablet(navegador_->widget());
  GtkWidget* escala = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(escala, "escala_do_texto");
  gtk_box_pack_start(GTK_BOX(escala), w, TRUE, TRUE, 0);
  w = escala;
  if (!opcoes_.temaFixo) w = VexoCaptura::envolver(w);
  if (opcoes_.barraPropria) {
    AcoesDaMoldura acoes;
    acoes.novoChat = [this] { acaoNovoChat(); };
    acoes.voltar = [this] { acaoVoltar(); };
    acoes.ajustes = [this] { acaoAjustes(); };
    acoes.relatarProblema = opcoes_.relatarProblema;
    acoes.sobre = [this] { acaoSobre(); };
    w = MolduraDesktopZerezi(w, std::move(acoes));
    NavegacaoDaBarraDesktop::instance().observar(*navegador_);
  }
  if (opcoes_.envolver) w = opcoes_.envolver(w);
  gtk_container_add(GTK_CONTAINER(raiz_), w);
  gtk_widget_show_all(raiz_);
}

void VarnoqueZeRav::aplicarTema() {
  const Brilho brilho = brilhoDe(aparencia_.tema, sistemaPrefereEscuro());
  fator_ = fatorDeFonte(escalaDoSistema(), aparencia_.escalaDoTexto);
  css_ = cssDoTema(temaPara(brilho), fator_);
  GdkScreen* tela = gdk_screen_get_default();
  if (!tela) return;
  if (!provedor_) {
    provedor_ = gtk_css_provider_new();
    gtk_style_context_add_provider_for_screen(tela, GTK_STYLE_PROVIDER(provedor_),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  gtk_css_provider_load_from_data(provedor_, css_.c_str(), -1, nullptr);
  if (GtkSettings* g = gtk_settings_get_default())
    g_object_set(g, "gtk-application-prefer-dark-theme", brilho == Brilho::escuro, nullptr);
}

void VarnoqueZeRav::_aoMudarOEstado() {
  if (!estado_) return;
  const _Aparencia nova = _Aparencia::de(*estado_);
  const bool idiomaMudou = Idioma::atual() != idioma_;
  if (nova == aparencia_ && !idiomaMudou) return;
  const _Aparencia antiga = aparencia_;
  aparencia_ = nova;
  if (nova.tema != antiga.tema || nova.escalaDoTexto != antiga.escalaDoTexto) aplicarTema();
  if (idiomaMudou) {
    idioma_ = Idioma::atual();
    construir();
    return;
  }
  if (!inicial_ && nova.boasVindasFeitas != primeiraEChat_) {
    navegador_->voltarAoPrimeiro();
    navegador_->substituir(paginaPrimeira());
  }
}

void VarnoqueZeRav::acaoNovoChat() {
  navegador_->voltarAoPrimeiro();
  TelasNoLayout::fechar();
  if (estado_) escopo_.disparar(operacoesDaBiblioteca(*estado_).novoChat(), "novo chat da moldura");
}

void VarnoqueZeRav::acaoVoltar() {
  // The layout area's own history first.
  if (TelasNoLayout::voltar()) return;
  if (navegador_->podeVoltar()) navegador_->desempilhar();
}

void VarnoqueZeRav::acaoAjustes() {
  auto construtor = [this]() -> GtkWidget* {
    if (opcoes_.paginaDeAjustes) return opcoes_.paginaDeAjustes();
    GtkWidget* p = gtk_label_new(t("Ajustes"));
    gtk_widget_set_name(p, "pagina_ajustes");
    return p;
  };
  abrirTela("ajustes", construtor, *navegador_, DestinoDoTrilho::ajustes);
}

void VarnoqueZeRav::acaoSobre() {
  GtkWidget* d = gtk_about_dialog_new();
  gtk_widget_set_name(d, "sobre_dialogo");
  if (GtkWindow* j = navegador_->janela()) gtk_window_set_transient_for(GTK_WINDOW(d), j);
  gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  auto* sobre = GTK_ABOUT_DIALOG(d);
  gtk_about_dialog_set_program_name(sobre, t("Chat Zerezi IA"));
  gtk_about_dialog_set_version(sobre, ("v" + opcoes_.versao).c_str());
  gtk_about_dialog_set_comments(sobre, t("Seu espaço de conversa, código e ferramentas de IA."));
  if (GdkPixbuf* icone = iconeDoApp(42)) {
    gtk_about_dialog_set_logo(sobre, icone);
    g_object_unref(icone);
  } else {
    gtk_about_dialog_set_logo_icon_name(sobre, nullptr);
  }
  g_signal_connect(d, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(d);
}

void substituirConteudo(motor::Aplicativo* app, GtkWidget* widget) {
  GtkWidget* bin = app->conteudo();
  if (GtkWidget* filho = gtk_bin_get_child(GTK_BIN(bin))) gtk_widget_destroy(filho);
  if (widget) {
    gtk_container_add(GTK_CONTAINER(bin), widget);
    gtk_widget_show(widget);
  }
}

void mostrarArranque(motor::Aplicativo* app) { substituirConteudo(app, TelaArranqueZerezi()); }

void mostrarArranqueQuebrado(motor::Aplicativo* app, std::string erro, std::string pilha) {
  substituirConteudo(app, _ArranqueQuebrado(erro, pilha));
}

VarnoqueZeRav* rodarVista(motor::Aplicativo* app, OpcoesDaVista opcoes) {
  GtkWidget* w = VarnoqueZeRav::criar(std::move(opcoes));
  substituirConteudo(app, w);
  return VarnoqueZeRav::de(w);
}

void esvaziarVista(motor::Aplicativo* app) {
  GtkWidget* vazio = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(vazio, "vista_vazia");
  substituirConteudo(app, vazio);
}

} // namespace zerezi
