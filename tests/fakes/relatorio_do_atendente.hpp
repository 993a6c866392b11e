#pragma once
// The AI attendant's messages report on the fake account service: GET
// /zu/mensagens/atendente/relatorio answers the report of the query (its
// `dias`, `conta`, `agente`, `membro`), and .csv and .pdf under the same path
// give that report as a real CSV file and a real one-page PDF, as the service
// builds them. Requests without one of the known bearer keys get 401
// {"error": {"type": "nao_autorizado"}}. Every request stays in
// ServicoDeConta::pedidos().
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class RelatorioDoAtendente {
public:
  explicit RelatorioDoAtendente(ServicoDeConta& servico, std::vector<std::string> chaves = {"chave-da-conta"});
  ~RelatorioDoAtendente();
  RelatorioDoAtendente(const RelatorioDoAtendente&) = delete;
  RelatorioDoAtendente& operator=(const RelatorioDoAtendente&) = delete;

  // The report of every query without a report of its own below.
  void relatorio(nlohmann::json resposta);
  // The report of the queries whose `dias` is `dias` (any filters).
  void relatorioDosDias(const std::string& dias, nlohmann::json resposta);
  // The answers to queries of `dias` (report and exports) wait this long.
  void atrasoDosDias(const std::string& dias, std::chrono::milliseconds atraso);
  // The next `vezes` requests of `formato` ("json", "csv" or "pdf") answer
  // `status` with `corpo`.
  void falhar(const std::string& formato, unsigned status, std::string corpo, int vezes = 1);

  // What the report and its exports give for a query.
  nlohmann::json respostaPara(const std::map<std::string, std::string>& consulta) const;
  std::string csvPara(const std::map<std::string, std::string>& consulta) const;
  std::string pdfPara(const std::map<std::string, std::string>& consulta) const;

  // A report with every part filled: period `de`..`ate`, totals, a week of
  // days, reasons, the three tables, the members and the filter choices.
  static nlohmann::json exemplo();

  struct Estado;

private:
  std::shared_ptr<Estado> estado_;
};

} // namespace fakes
