// The sections "Janela", "Atualização", "Notificações", "Dazudirs" and "Sobre".
#include <gtk/gtk.h>

#include "app/conta_extra/regras_da_conta_extra.hpp"
#include "app/desktop/updater.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"
#include "dazudirs/telas/painel_de_ajustes.hpp"
#include "llm/transportes/registry.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/conta_extra/pagina_legal.hpp"
#include "ui/settings_page/estado_dos_ajustes.hpp"
#include "ui/settings_page/linhas_dos_ajustes.hpp"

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

// Whether a newer build is known, and the version now running.
GtkWidget* linhaDoEstadoDaAtualizacao() {
  const auto& disponivel = Updater::instance().buildDisponivel;
  const bool nova = disponivel && *disponivel > registry::buildDoApp();
  GtkWidget* linha = linhaInformativa(nova ? t("Tem versão nova") : t("Você está em dia"),
                                      std::string(t("Versão")) + " " + registry::versaoDoApp(),
                                      nova ? "dialog-error-symbolic" : "emblem-ok-symbolic");
  gtk_widget_set_name(linha, "ajustes-estado-da-atualizacao");
  return linha;
}

} // namespace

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
                      juntar(c, divisorDaSecao());
                    }});
  fora.push_back({"Atualização", [&e](GtkWidget* c) {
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
                    if (PaginasDosAjustes::tem("tecnologia"))
                      juntar(c, linhaDeNavegacao("ajustes-tecnologia", t("Como o Zerezi funciona"),
                                                 t("Tecnologia, dados locais, nuvem e integrações desta versão."),
                                                 "dialog-information-symbolic", [&e] {
                                                   if (GtkWidget* p = PaginasDosAjustes::criar("tecnologia", e.app, false))
                                                     e.abrir(p, std::nullopt);
                                                 }));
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
