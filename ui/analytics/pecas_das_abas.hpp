#pragma once
// What the sales, feature-use, messages, costs and models tabs are made of
// before they become widgets: the rows they show, their key figures and
// their tables' columns. Apart so each can be checked without a screen.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/analytics/abas_analytics.hpp"

namespace zerezi::analytics {

// A field as text (the kit's textoDe); nothing for a missing key.
std::string textoEm(const nlohmann::json& linha, const char* chave);
// The value under `chave`, null when it is missing or `o` is no object.
const nlohmann::json& valorEm(const nlohmann::json& o, const char* chave);
ChaveDeOrdem ordemPorNumero(const nlohmann::json& linha, const char* chave);
ChaveDeOrdem ordemPorTexto(const nlohmann::json& linha, const char* chave);
// A column of whole numbers, and one of durations as the reply wrote them
// ("2.347 s"); both sort as numbers.
ColunaTabela colunaDeInteiros(const char* titulo, const char* chave);
ColunaTabela colunaDeSegundos(const char* titulo, const char* chave);
// A label in small type; the tables' second lines and lists.
GtkWidget* textoPequeno(const std::string& s, const char* nome = nullptr);
// A bold first line and a small second one (left out when empty).
GtkWidget* duasLinhas(const std::string& primeira, const std::string& segunda);

// The purchases the sales tab lists and exports: the reply's, in its order,
// only the "real" class ones while `somenteReais`.
std::vector<nlohmann::json> comprasMostradas(const nlohmann::json& r, bool somenteReais);
// "zerezi-vendas-<de>-<ate>.csv" when both days are YYYY-MM-DD, else
// "zerezi-vendas.csv": the reply never names a file.
std::string nomeDoCsvDasVendas(const nlohmann::json& r);
std::vector<Kpi> kpisDasVendas(const nlohmann::json& r);
std::vector<ColunaTabela> colunasDasCompras(const ContextoDaAba& c);

std::vector<Kpi> kpisDosRecursos(const nlohmann::json& r);
std::vector<Kpi> kpisDasMensagens(const nlohmann::json& r);
// A first-response time: "–" for null, whole seconds below a minute, whole
// minutes (halves up) from 60 s on.
std::string tempoDeResposta(const nlohmann::json& segundos);
// The connection rows summed by day, days in first-seen order.
std::vector<Coluna> conexoesPorDia(const std::vector<nlohmann::json>& linhas);
std::vector<ColunaTabela> colunasDasMensagens(const std::string& primeiroTitulo);
// Messages by channel: the channel keys as the service sends them.
std::vector<ColunaTabela> colunasDosCanais();

std::vector<Kpi> kpisDosCustos(const nlohmann::json& r);
std::vector<ColunaTabela> colunasDosCustos();
std::vector<ColunaTabela> colunasDosMotores();
// The house chain's engines, named as received (the customers' are translated).
std::vector<ColunaTabela> colunasDoBrenlo();

} // namespace zerezi::analytics
