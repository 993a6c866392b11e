#include "ui/admin_hub_page/atalhos_de_administracao.hpp"

#include "textos/idioma.hpp"
#include "ui/admin/relatos_admin_page.hpp"
#include "ui/admin_hub_page/admin_hub_page.hpp"
#include "ui/admin_page/admin_page.hpp"
#include "ui/analytics/analytics_page.hpp"
#include "ui/faturas_admin_page/faturas_admin_page.hpp"
#include "ui/feedback_admin_page/feedback_admin_page.hpp"
#include "ui/painel_admin_page/painel_admin_page.hpp"

namespace zerezi {

std::vector<AtalhoDeAdministracao> atalhosAdministracaoZerezi(AppState& estado) {
  AppState* e = &estado;
  auto painel = [e](const char* icone, const char* secao, const char* titulo) {
    return AtalhoDeAdministracao{
        icone, [e, secao = std::string(secao), nome = t(std::string(titulo))] { return PainelAdminPage(*e, secao, nome); },
        titulo};
  };
  auto analytics = [e](const char* icone, const char* aba, const char* titulo) {
    return AtalhoDeAdministracao{icone, [e, aba = std::string(aba)] { return AnalyticsAdminPage(*e, aba); }, titulo};
  };
  return {
      {"view-grid-symbolic", [e] { return AdminHubPage(*e); }, "Visão geral"},
      analytics("x-office-spreadsheet-symbolic", "geral", "Analytics"),
      {"avatar-default-symbolic", [e] { return AdminPage(*e); }, "Gerenciamento de contas"},
      {"x-office-document-symbolic", [e] { return FaturasAdminPage(*e); }, "Cobranças"},
      {"mail-unread-symbolic", [e] { return RelatosAdminPage(*e); }, "Relatos"},
      {"emblem-favorite-symbolic", [e] { return FeedbackAdminPage(*e); }, "Qualidade das respostas"},
      painel("network-server-symbolic", "mcps", "Servidores MCP"),
      painel("system-users-symbolic", "frota", "Frota de agentes"),
      painel("media-flash-symbolic", "motores", "Motores"),
      painel("security-high-symbolic", "regras", "Regras e ferramentas"),
      painel("emblem-ok-symbolic", "tarefas", "Tarefas"),
      analytics("x-office-presentation-symbolic", "custos", "Custos da casa"),
      painel("emblem-system-symbolic", "runtime", "Runtime"),
  };
}

} // namespace zerezi
