// The usage report as the account service sums it for staff.
#include "tests/fakes/relatorio_uso_na_conta.hpp"

#include <glib.h>

#include <cstdlib>
#include <utility>

#include "tests/fakes/equipe_na_conta.hpp"

namespace fakes {

using nlohmann::json;

namespace {

std::string diaLocal(int diasAtras) {
  GDateTime* agora = g_date_time_new_now_local();
  GDateTime* dia = g_date_time_add_days(agora, -diasAtras);
  gchar* texto = g_date_time_format(dia, "%Y-%m-%d");
  std::string r = texto;
  g_free(texto);
  g_date_time_unref(dia);
  g_date_time_unref(agora);
  return r;
}

} // namespace

struct RelatorioUsoNaConta::Estado : EquipeNaConta {
  std::map<std::string, json> relatorios; // by plan code
  std::vector<std::map<std::string, std::string>> consultas;
  FalhasPlanejadas planejadas;

  RespostaDoServico responder(const PedidoAoServico& p) {
    if (!daEquipe(p)) return erro(403, "Acesso restrito à equipe.");
    auto campos = camposDaConsulta(p.consulta);
    consultas.push_back(campos);
    std::chrono::milliseconds atrasoDesta{0};
    if (auto f = planejadas.proxima("Falha ao montar o relatório de uso.", atrasoDesta)) return *f;
    const std::string plano = campos.count("plano") ? campos["plano"] : "";
    auto it = relatorios.find(plano);
    if (it == relatorios.end()) it = relatorios.find("");
    json r = it == relatorios.end() ? json::object() : it->second;
    if (r.is_object()) {
      const int dias = campos.count("dias") ? std::max(1, std::atoi(campos["dias"].c_str())) : 30;
      if (!r.contains("de")) r["de"] = campos.count("de") ? campos["de"] : diaLocal(dias - 1);
      if (!r.contains("ate")) r["ate"] = campos.count("ate") ? campos["ate"] : diaLocal(0);
      if (!r.contains("plano")) r["plano"] = plano;
    }
    RespostaDoServico resposta{200, r.dump()};
    resposta.atraso = atrasoDesta;
    return resposta;
  }
};

RelatorioUsoNaConta::RelatorioUsoNaConta(ServicoDeConta& servico, std::set<std::string> chavesDaEquipe)
    : e_(std::make_shared<Estado>()) {
  e_->chaves = std::move(chavesDaEquipe);
  auto e = e_;
  servico.responder("GET", "/zu/admin/relatorio-uso", [e](const PedidoAoServico& p) { return e->responder(p); });
}

// The route keeps the state alive as long as the service lives.
RelatorioUsoNaConta::~RelatorioUsoNaConta() = default;

void RelatorioUsoNaConta::relatorio(json resposta, const std::string& plano) {
  e_->relatorios[plano] = std::move(resposta);
}

void RelatorioUsoNaConta::falhar(unsigned status, int vezes) { e_->planejadas.falhar(status, vezes); }

void RelatorioUsoNaConta::atrasarProxima(std::chrono::milliseconds atraso) { e_->planejadas.atraso = atraso; }

std::vector<std::map<std::string, std::string>> RelatorioUsoNaConta::pedidos() const { return e_->consultas; }

int RelatorioUsoNaConta::recusas() const { return e_->recusas; }

void RelatorioUsoNaConta::exemplos() {
  const json planos = json::array({{{"code", "gratis"}, {"label", "Grátis"}},
                                   {{"code", "pro"}, {"label", "Pro mensal"}},
                                   {{"code", "pro_anual"}, {"label", "Pro anual"}}});
  auto nomes = [](const char* pt, const char* en, const char* es) { return json{{"pt", pt}, {"en", en}, {"es", es}}; };
  const json br = nomes("Brasil", "Brazil", "Brasil");
  const json pt = nomes("Portugal", "Portugal", "Portugal");
  const json us = nomes("Estados Unidos", "United States", "Estados Unidos");
  const json ar = nomes("Argentina", "Argentina", "Argentina");
  const json jp = nomes("Japão", "Japan", "Japón");
  // `f` scales every figure, so each plan reads as a share of the whole.
  auto montar = [&](double f) {
    auto linha = [f](json base, double contas, double sessoes, double chamadas, double tokens) {
      base["contas"] = static_cast<long long>(contas * f);
      base["sessoes"] = static_cast<long long>(sessoes * f);
      base["chamadas"] = static_cast<long long>(chamadas * f);
      base["tokens"] = static_cast<long long>(tokens * f);
      return base;
    };
    return json{
        {"totais", {{"contas", static_cast<long long>(1840 * f)},
                    {"sessoes", static_cast<long long>(9320 * f)},
                    {"chamadas", static_cast<long long>(48210 * f)},
                    {"tokens", static_cast<long long>(96500000 * f)}}},
        {"planos", planos},
        {"modos", json::array({linha({{"modo", "chat"}}, 1520, 6100, 30100, 41200000),
                               linha({{"modo", "code"}}, 610, 2200, 12800, 38700000),
                               linha({{"modo", "zerezi"}}, 240, 640, 3900, 11800000),
                               linha({{"modo", "ia_local"}}, 180, 300, 1200, 2100000),
                               linha({{"modo", "api"}}, 35, 80, 210, 2700000),
                               linha({{"modo", "voz"}}, 1, 2, 0, 0)})},
        {"plataformas", json::array({linha({{"plataforma", "windows"}}, 820, 4100, 0, 0),
                                     linha({{"plataforma", "macos"}}, 410, 2000, 0, 0),
                                     linha({{"plataforma", "linux"}}, 260, 1300, 0, 0),
                                     linha({{"plataforma", "android"}}, 300, 1200, 0, 0),
                                     linha({{"plataforma", "ios"}}, 150, 600, 0, 0),
                                     linha({{"plataforma", "web"}}, 90, 120, 0, 0)})},
        {"paises", json::array({linha({{"pais", "BR"}, {"pais_nome", br}}, 1310, 6900, 35100, 70200000),
                                linha({{"pais", "PT"}, {"pais_nome", pt}}, 240, 1100, 6200, 12100000),
                                linha({{"pais", "US"}, {"pais_nome", us}}, 160, 700, 3900, 8800000),
                                linha({{"pais", "AR"}, {"pais_nome", ar}}, 80, 420, 2100, 3900000),
                                linha({{"pais", "JP"}, {"pais_nome", jp}}, 12, 40, 300, 600000),
                                linha({{"pais", "EU1"}}, 3, 5, 20, 40000)})},
        {"cidades",
         json::array({linha({{"pais", "BR"}, {"regiao", "São Paulo"}, {"cidade", "São Paulo"}, {"pais_nome", br}}, 520,
                            2700, 14100, 29800000),
                      linha({{"pais", "BR"}, {"regiao", "Rio de Janeiro"}, {"cidade", "Niterói"}, {"pais_nome", br}},
                            110, 560, 2800, 5100000),
                      linha({{"pais", "BR"}, {"regiao", "Minas Gerais"}, {"cidade", "Belo Horizonte"},
                             {"pais_nome", br}},
                            190, 980, 5100, 9700000),
                      linha({{"pais", "PT"}, {"regiao", "Lisboa"}, {"cidade", "Lisboa"}, {"pais_nome", pt}}, 150, 700,
                            3900, 7600000),
                      linha({{"pais", "US"}, {"regiao", "California"}, {"cidade", "San Francisco"}, {"pais_nome", us}},
                            44, 190, 1100, 2500000),
                      linha({{"pais", "BR"}, {"regiao", "Bahia"}, {"cidade", ""}, {"pais_nome", br}}, 60, 230, 1200,
                            1900000)})},
    };
  };
  relatorio(montar(1.0));
  relatorio(montar(0.62), "gratis");
  relatorio(montar(0.3), "pro");
  relatorio(montar(0.08), "pro_anual");
}

} // namespace fakes
