// The sections "Janela", "Atualização", "Notificações", "Dazudirs" and "Sobre".
#include <gtk/gtk.h>

#include <chrono>
#include <cmath>

#include "app/conta_extra/regras_da_conta_extra.hpp"
#include "app/desktop/privacidade.hpp"
#include "app/desktop/updater.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/texto.hpp"
#include "data/preferencias/store.hpp"
#include "dazudirs/telas/painel_de_ajustes.hpp"
#include "llm/transportes/registry.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/conta_extra/pagina_legal.hpp"
#include "ui/settings_page/estado_dos_ajustes.hpp"
#include "ui/settings_page/linhas_dos_ajustes.hpp"
#include "ui/settings_page/quando_curto.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

struct Documento {
  const char* titulo;
  const char* caminho;
  const char* icone;
};
constexpr Documento kDocumentos[] = {
    {"Termos de Uso", "/termos/", "text-x-generic-symbolic"},
    {"Política de Privacidade", "/privacidade/", "channel-secure-symbolic"},
    {"Funcionalidades", "/funcionalidades/", "starred-symbolic"},
    {"Quem somos", "/quem-somos/", "system-users-symbolic"},
};

constexpr const char* kCssDoEstado =
    ".ajustes-estado-atualizacao.nova label.ajustes-estado-titulo,"
    ".ajustes-estado-atualizacao.nova image.ajustes-estado-icone { color: @error_color; }"
    ".ajustes-estado-atualizacao.em-dia label.ajustes-estado-titulo,"
    ".ajustes-estado-atualizacao.em-dia image.ajustes-estado-icone { color: #16A34A; }"
    ".ajustes-estado-atualizacao.falhou label.ajustes-estado-titulo,"
    ".ajustes-estado-atualizacao.falhou image.ajustes-estado-icone,"
    ".ajustes-estado-atualizacao label.ajustes-estado-erro { color: @error_color; }";

bool ocupado(UpdateFase f) {
  return f == UpdateFase::checando || f == UpdateFase::baixando || f == UpdateFase::verificando ||
         f == UpdateFase::instalando;
}

std::string rotuloDoBotao(const Updater& u) {
  if (u.aguardandoOcioso) return t("Aguardando");
  switch (u.fase) {
  case UpdateFase::baixando: return std::to_string(static_cast<long>(std::lround(u.progresso * 100))) + "%";
  case UpdateFase::verificando: return t("Verificando");
  case UpdateFase::instalando: return t("Instalando");
  case UpdateFase::pronto: return t("Instalar");
  default: return t("Atualizar");
  }
}

void montarEstado(GtkWidget* linha) {
  const auto& u = Updater::instance();
  gtk::esvaziar(linha);
  const bool nova = u.info && Updater::ehMaisNova(u.info->versionCode);
  const bool falhou = u.conferenciaFalhou();
  const char* classe = nova ? "nova" : falhou ? "falhou" : "em-dia";
  GtkStyleContext* estilo = gtk_widget_get_style_context(linha);
  for (const char* c : {"nova", "falhou", "em-dia"}) gtk_style_context_remove_class(estilo, c);
  gtk_style_context_add_class(estilo, classe);

  GtkWidget* icone = gtk_image_new_from_icon_name(nova || falhou ? "dialog-error-symbolic" : "emblem-ok-symbolic",
                                                  GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_style_context_add_class(gtk_widget_get_style_context(icone), "ajustes-estado-icone");
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  const std::string titulo = nova     ? std::string(t("Tem versão nova")) + ": " + u.info->versionName
                             : falhou ? std::string(t("Não consegui procurar atualizações"))
                                      : std::string(t("Você está em dia"));
  GtkWidget* tt = gtk_label_new(titulo.c_str());
  gtk_widget_set_name(tt, "ajustes-estado-titulo");
  gtk_style_context_add_class(gtk_widget_get_style_context(tt), "ajustes-estado-titulo");
  gtk_label_set_xalign(GTK_LABEL(tt), 0);
  gtk_label_set_line_wrap(GTK_LABEL(tt), TRUE);
  PangoAttrList* at = pango_attr_list_new();
  pango_attr_list_insert(at, pango_attr_weight_new(PANGO_WEIGHT_SEMIBOLD));
  gtk_label_set_attributes(GTK_LABEL(tt), at);
  pango_attr_list_unref(at);
  gtk_box_pack_start(GTK_BOX(textos), tt, FALSE, FALSE, 0);
  std::string sub = std::string(t("Versão")) + " " + registry::versaoDoApp();
  if (u.conferidoEm) sub += std::string(" · ") + t("conferido") + " " + quandoCurto(*u.conferidoEm);
  GtkWidget* st = gtk_label_new(sub.c_str());
  gtk_widget_set_name(st, "ajustes-estado-subtitulo");
  gtk_label_set_xalign(GTK_LABEL(st), 0);
  gtk_label_set_line_wrap(GTK_LABEL(st), TRUE);
  PangoAttrList* pequeno = pango_attr_list_new();
  pango_attr_list_insert(pequeno, pango_attr_size_new_absolute(12 * PANGO_SCALE));
  gtk_label_set_attributes(GTK_LABEL(st), pequeno);
  pango_attr_list_unref(pequeno);
  gtk_style_context_add_class(gtk_widget_get_style_context(st), "dim-label");
  gtk_box_pack_start(GTK_BOX(textos), st, FALSE, FALSE, 0);
  // The updater's own text, as it came.
  if (falhou && u.erro) {
    GtkWidget* er = gtk_label_new(u.erro->c_str());
    gtk_widget_set_name(er, "ajustes-estado-erro");
    gtk_style_context_add_class(gtk_widget_get_style_context(er), "ajustes-estado-erro");
    gtk_label_set_xalign(GTK_LABEL(er), 0);
    gtk_label_set_line_wrap(GTK_LABEL(er), TRUE);
    gtk_label_set_lines(GTK_LABEL(er), 2);
    gtk_label_set_ellipsize(GTK_LABEL(er), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(textos), er, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);

  GtkWidget* botao = gtk_button_new_with_label(nova     ? rotuloDoBotao(u).c_str()
                                               : falhou ? t("Tentar de novo")
                                                        : t("Procurar"));
  gtk_widget_set_name(botao, "ajustes-atualizacao-botao");
  gtk_widget_set_valign(botao, GTK_ALIGN_CENTER);
  if (nova) {
    gtk_style_context_add_class(gtk_widget_get_style_context(botao), "suggested-action");
    gtk_widget_set_sensitive(botao, !u.aguardandoOcioso && !ocupado(u.fase));
  } else {
    gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  }
  gtk::aoClicar(botao, [] {
    auto& u = Updater::instance();
    const bool pronta = u.info && Updater::ehMaisNova(u.info->versionCode) && u.fase == UpdateFase::pronto;
    if (pronta)
      base::disparar(u.instalar(), "instalar a atualização");
    else
      base::disparar(u.verificarEBaixar(true), "procurar uma atualização");
  });
  gtk_box_pack_end(GTK_BOX(linha), botao, FALSE, FALSE, 0);
  gtk_widget_show_all(linha);
}

// Drawn again at each notice of the updater, apart from the page.
GtkWidget* linhaDoEstadoDaAtualizacao() {
  static bool estilo = false;
  if (!estilo) estilo = gtk::instalarCss(kCssDoEstado);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(linha, "ajustes-estado-da-atualizacao");
  gtk_style_context_add_class(gtk_widget_get_style_context(linha), "ajustes-estado-atualizacao");
  gtk_container_set_border_width(GTK_CONTAINER(linha), 6);
  struct Ouvinte {
    GtkWidget* linha;
    std::function<void()> parar;
    unsigned refazer = 0;
  };
  auto* o = new Ouvinte{linha, {}};
  o->parar = Updater::instance().ouvir([o] {
    if (o->refazer) return;
    o->refazer = g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        +[](gpointer d) -> gboolean {
          auto* o = static_cast<Ouvinte*>(d);
          o->refazer = 0;
          montarEstado(o->linha);
          return G_SOURCE_REMOVE;
        },
        o, nullptr);
  });
  g_signal_connect_data(
      linha, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
        auto* o = static_cast<Ouvinte*>(d);
        if (o->parar) o->parar();
        o->parar = nullptr;
        if (o->refazer) g_source_remove(o->refazer);
        o->refazer = 0;
      }),
      o, [](gpointer d, GClosure*) { delete static_cast<Ouvinte*>(d); }, GConnectFlags(0));
  montarEstado(linha);
  return linha;
}

void abrirPagina(EstadoDosAjustes& e, const char* pagina) {
  if (GtkWidget* p = e.construirPagina(pagina)) e.abrir(p, std::nullopt);
}

} // namespace

std::string quandoCurto(std::chrono::system_clock::time_point quando, std::chrono::system_clock::time_point agora) {
  using namespace std::chrono;
  const auto passou = duration_cast<microseconds>(agora - quando).count();
  const auto minutos = passou / 60'000'000;
  std::string s;
  if (minutos < 1)
    s = t("agora");
  else if (minutos < 60)
    s = std::string(t("há")) + " " + std::to_string(minutos) + " min";
  else if (passou / 3'600'000'000LL < 24)
    s = std::string(t("há")) + " " + std::to_string(passou / 3'600'000'000LL) + " h";
  else
    s = std::string(t("há")) + " " + std::to_string(passou / 86'400'000'000LL) + " d";
  return base::aparar(s);
}

void secoesDoAplicativo(EstadoDosAjustes& e, std::vector<SecaoDosAjustes>& fora) {
  if (janelaPrincipal())
    fora.push_back({"Janela", [&e](GtkWidget* c) {
                      const bool v = nucleo(e.app).store.fecharNaBandeja();
                      juntar(c, linhaDeChave("ajustes-fechar-na-bandeja", t("Botão fechar (X) vai para a bandeja"),
                                             v ? t("Mantém o Zerezi trabalhando e oculta a janela na bandeja do "
                                                   "Windows.")
                                               : t("Encerra o Zerezi. Se houver chats trabalhando, você confirma "
                                                   "antes."),
                                             "window-minimize-symbolic", v, [&e](bool n) {
                                               salvarAjuste(e, nucleo(e.app).store.setFecharNaBandeja(n), false);
                                             }));
                      if (PaginasDosAjustes::tem("novidades"))
                        juntar(c, linhaDeNavegacao("ajustes-novidades", t("Novidades"),
                                                   t("O que mudou em cada versão, com imagens."), "starred-symbolic",
                                                   [&e] { abrirPagina(e, "novidades"); }));
                      juntar(c, divisorDaSecao());
                    }});
  fora.push_back({"Atualização", [&e](GtkWidget* c) {
                    if (PaginasDosAjustes::tem("atualizacao"))
                      juntar(c, linhaDeNavegacao("ajustes-ver-atualizacoes", t("Ver atualizações"),
                                                 t("Qual versão você tem, o que muda na nova e o botão de instalar."),
                                                 "software-update-available-symbolic",
                                                 [&e] { abrirPagina(e, "atualizacao"); }));
                    const bool v = nucleo(e.app).store.autoUpdate();
                    juntar(c, linhaDeChave("ajustes-baixar-sozinho", t("Baixar atualização sozinho"),
                                           v ? t("Baixa em segundo plano e avisa quando dá para instalar.")
                                             : t("Só avisa que saiu versão nova. Você escolhe quando baixar."),
                                           "software-update-available-symbolic", v, [&e](bool n) {
                                             salvarAjuste(e, nucleo(e.app).store.setAutoUpdate(n), false);
                                           }));
                    juntar(c, linhaDoEstadoDaAtualizacao());
                    juntar(c, divisorDaSecao());
                  }});
  fora.push_back(
      {"Notificações", [&e](GtkWidget* c) {
         juntar(c, linhaDeChave("ajustes-avisos-do-sistema", t("Avisos do sistema"),
                                t("Aparece um aviso do Windows quando a resposta termina e o app está "
                                  "fora da tela. Clicar no aviso traz o app de volta."),
                                "preferences-system-notifications-symbolic", nucleo(e.app).store.avisosDesktop(),
                                [&e](bool n) { salvarAjuste(e, nucleo(e.app).store.setAvisosDesktop(n), false); }));
         juntar(c, divisorDaSecao());
       }});
  fora.push_back({"Dazudirs", [&e](GtkWidget* c) {
                    juntar(c, AjustesDasDazudirs(e.app));
                    juntar(c, divisorDaSecao());
                  }});
}

void secaoSobre(EstadoDosAjustes& e, std::vector<SecaoDosAjustes>& fora) {
  fora.push_back({"Sobre", [&e](GtkWidget* c) {
                    GtkWidget* versao = linhaInformativa(t("Versão"), registry::versaoDoApp(), "help-about-symbolic");
                    gtk_widget_set_name(versao, "ajustes-versao");
                    juntar(c, versao);
                    GtkWidget* privacidade =
                        linhaInformativa(t("Privacidade"), Privacidade::completa(), "security-medium-symbolic");
                    gtk_widget_set_name(privacidade, "ajustes-privacidade");
                    if (PaginasDosAjustes::tem("tecnologia"))
                      juntar(c, linhaDeNavegacao("ajustes-tecnologia", t("Como o Zerezi funciona"),
                                                 t("Tecnologia, dados locais, nuvem e integrações desta versão."),
                                                 "dialog-information-symbolic", [&e] {
                                                   if (GtkWidget* p = PaginasDosAjustes::criar("tecnologia", e.app, false))
                                                     e.abrir(p, std::nullopt);
                                                 }));
                    juntar(c, privacidade);
                    // Each document opens on its legal page, which hands it to the browser.
                    for (const auto& d : kDocumentos) {
                      const std::string url = enderecoDoDocumento(d.caminho);
                      const std::string titulo = t(d.titulo);
                      juntar(c, linhaDeNavegacao(std::string("ajustes-documento-") + d.caminho, titulo, "",
                                                 d.icone, [c, titulo, url] {
                                                   base::disparar(abrirPaginaLegal(c, titulo, url),
                                                                  "abrir um documento do site");
                                                 }));
                    }
                  }});
}

} // namespace zerezi
