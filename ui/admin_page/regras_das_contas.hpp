#pragma once
// What the accounts list shows of the service's account records: which are
// technical or the viewer's own, the list a search, filters and tab leave,
// the counters, and the masked or plain identity texts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zerezi::regras_das_contas {

struct Filtros {
  std::string busca;            // as typed
  std::string aba = "contas";   // "contas", "online" or "ranking"
  std::string tipo = "todos";   // "todos", "usuarios", "admins" or "suspensas"
  std::string modelo;           // empty: any
  bool mostrarTecnicas = false;
};

// A record's text member ("" when missing; a number in its text form).
std::string texto(const nlohmann::json& conta, const char* chave);
// A number's integer part (a real or integer; 0 when missing or not one).
std::int64_t inteiro(const nlohmann::json& conta, const char* chave);
bool online(const nlohmann::json& conta);

bool ehDeSistema(const nlohmann::json& conta);
// `meuEmail`: the signed-in account's address.
bool ehMinha(const nlohmann::json& conta, const std::string& meuEmail);

// The records shown, in order (pointers into `contas`).
std::vector<const nlohmann::json*> visiveis(const std::vector<nlohmann::json>& contas, const Filtros& f);
std::size_t escondidas(const std::vector<nlohmann::json>& contas, bool mostrarTecnicas);
std::vector<std::string> modelos(const std::vector<nlohmann::json>& contas);

struct Contadores {
  std::size_t contas = 0;
  std::size_t online = 0;
  std::size_t ativos7d = 0;
  std::int64_t tokensHoje = 0;
};
Contadores contar(const std::vector<nlohmann::json>& contas, std::int64_t agora);

// `indice` counts from 0 in the shown list.
std::string nome(const nlohmann::json& conta, std::size_t indice, bool protegido);
std::string email(const nlohmann::json& conta, bool protegido);
std::string ultimoAcesso(const nlohmann::json& conta, std::int64_t agora);
// The integer part, grouped by the interface language.
std::string numero(std::int64_t valor);

// A sent notice's line: "dd/MM HH:mm  ·  N pessoas leram", in local time.
std::string linhaDoAviso(std::int64_t criadoEm, std::int64_t lidos);

// Applies a filter menu value ("papel:admins", "modelo:<name>", "limpar:").
void selecionarFiltro(Filtros& f, const std::string& valor);

} // namespace zerezi::regras_das_contas
