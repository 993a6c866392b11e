// The "Resumo" tab: identity, recent activity, role and presence on devices.
#include <gtk/gtk.h>

#include <ctime>

#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_account_sheet/ficha_conta_interna.hpp"
#include "ui/admin_account_sheet/leitura_da_ficha.hpp"

namespace zerezi::ficha_conta {

namespace {
std::string ouTraco(const std::string& s) { return base::aparar(s).empty() ? "—" : s; }
} // namespace

GtkWidget* abaResumo(const json& conta) {
  const json atividade = mapa(conta, "atividade");
  const bool online = marcado(atividade, "online");
  const std::int64_t agora = std::time(nullptr);
  std::vector<GtkWidget*> filhos;
  filhos.push_back(tituloDaAba(t("Visão geral"), t("Identidade, atividade recente e situação atual da conta.")));
  filhos.push_back(gradeMetricas(
      "ficha-resumo-metricas",
      {{"user-available-symbolic", numero(mapa(conta, "resumo_conversas").value("total", json())), t("conversas")},
       {"system-run-symbolic", numero(mapa(conta, "uso").value("mes", json())), t("respostas em 30 dias")},
       {"drive-harddisk-symbolic", numero(mapa(conta, "tokens").value("mes", json())), t("tokens no mês")},
       {"document-open-recent-symbolic",
        online ? duracao(contagem(atividade, "segundos_online")) : quando(contagem(conta, "ativo_em"), agora),
        online ? t("online agora") : t("última atividade")}}));
  filhos.push_back(espaco(18));
  filhos.push_back(secao("ficha-secao-conta", t("Conta"), "avatar-default-symbolic",
                         {linhaInfo(t("Nome"), ouTraco(texto(conta, "nome")), false, "ficha-conta-nome"),
                          linhaInfo(t("E-mail"), ouTraco(texto(conta, "email")), true, "ficha-conta-email"),
                          linhaInfo(t("Identificador"), ouTraco(texto(conta, "id")), true, "ficha-conta-id"),
                          linhaInfo(t("Criada em"), data(contagem(conta, "criado_em")), false, "ficha-conta-criada"),
                          linhaInfo(t("Última atividade"), data(contagem(conta, "ativo_em")), false,
                                    "ficha-conta-atividade")}));
  std::string grupos;
  if (conta.is_object() && conta.contains("grupos") && conta["grupos"].is_array())
    for (const json& g : conta["grupos"]) {
      if (!grupos.empty()) grupos += " · ";
      grupos += g.is_string() ? g.get<std::string>() : g.dump();
    }
  filhos.push_back(espaco(12));
  filhos.push_back(secao("ficha-secao-vinculos", t("Vínculos e permissões"), "security-high-symbolic",
                         {linhaInfo(t("Papel de acesso"), papelBonito(conta), false, "ficha-papel"),
                          linhaInfo(t("Situação"), suspensa(conta) ? t("Suspensa") : t("Ativa"), false,
                                    "ficha-situacao"),
                          linhaInfo(t("Grupos"), grupos.empty() ? t("Nenhum grupo") : grupos, false, "ficha-grupos")}));
  if (!atividade.empty()) {
    filhos.push_back(espaco(12));
    filhos.push_back(secao("ficha-secao-presenca", t("Presença nos aparelhos"), "computer-symbolic",
                           {linhaInfo(t("Situação"), online ? t("Online") : t("Offline"), false, "ficha-presenca"),
                            linhaInfo(t("Tempo online atual"), duracao(contagem(atividade, "segundos_online")), false,
                                      "ficha-tempo-online"),
                            linhaInfo(t("Aparelhos online"), numero(atividade.value("aparelhos_online", json())), false,
                                      "ficha-aparelhos-online")}));
  }
  return rolagem("ficha-aba-resumo", std::move(filhos));
}

} // namespace zerezi::ficha_conta
