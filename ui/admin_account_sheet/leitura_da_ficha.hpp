#pragma once
// How the sheet reads an account record, and the changes its dialogs turn
// into requests. Lenient: a missing or mistyped key reads as its default.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zerezi::ficha_conta {

using nlohmann::json;

// The object under `chave`, or an empty one.
json mapa(const json& origem, std::string_view chave);
// A list's object entries, in order; anything else gives none.
std::vector<json> mapas(const json& valor);
// A number's whole part (toward zero); 0 otherwise.
std::int64_t contagem(const json& valor);
std::int64_t contagem(const json& origem, std::string_view chave);
// True only for the boolean true.
bool marcado(const json& origem, std::string_view chave);
// The value as text (strings as they are, numbers in full); `padrao` when missing or null.
std::string texto(const json& origem, std::string_view chave, std::string_view padrao = {});
// A count for display: a number's whole part, or a text read as a whole
// number (0 when it is not one), grouped by thousands.
std::string numero(const json& valor);

bool suspensa(const json& conta);
bool administrador(const json& conta);
std::string papelBonito(const json& conta);
// The plan's "nome", else its "code", else "—".
std::string rotuloDoPlano(const json& conta);

// Date and time of seconds since the epoch; "—" below 1.
std::string data(std::int64_t segundos);
// How long ago, against `agora` (seconds since the epoch).
std::string quando(std::int64_t segundos, std::int64_t agora);
std::string duracao(std::int64_t segundos);
// The largest count under `chave` over the list, from 0.
std::int64_t maximo(const std::vector<json>& lista, std::string_view chave);
// "amanhã", "em 3 dias", "em 3h 20min", "em 59min"; none below 1 s.
std::optional<std::string> reiniciaEm(const json& reinicia);
// The state of an ecosystem label or link as shown (translated).
std::string estadoRotulo(const std::string& estado);
// The sheet's height in a window this high.
int alturaDaFicha(int alturaDaJanela);

// One change as the service receives it, with the question asked first.
struct Ajuste {
  std::string acao;
  std::string valor;
  json dados = json::object();
  std::string confirmarTitulo; // empty: sent without asking
  std::string confirmarTexto;
  bool destrutiva = false;
};

// Changes without a dialog of their own, from the record as last drawn.
Ajuste ajusteDeSuspensao(const json& conta);
Ajuste ajusteDeRotulo(const json& conta);
Ajuste ajusteDoLinkDeTroca();
Ajuste ajusteDoCoder(const json& conta);
Ajuste ajusteDeVoltarAosLimites();
Ajuste ajusteDeVoltarACobranca();
Ajuste ajusteDeEcossistema(const std::string& acao, const std::string& rotulo);

// What a dialog gave, checked: an answer holds the change or the notice that
// refuses it. None: nothing to do, without a word.
struct Decisao {
  std::optional<Ajuste> ajuste;
  std::string recusa; // translated; set when `ajuste` is none
};
Decisao decidirCredito(const std::string& nome, const std::string& tipo, const std::string& creditos,
                       const std::string& motivo, const std::string& uuid);
Decisao decidirRedefinicoes(const std::string& quantidade, const std::string& validade, const std::string& motivo,
                            const std::string& uuid);
Decisao decidirUsoLivre(const std::string& dias, const std::string& motivo);
Decisao decidirIsencao(const std::string& motivo);
std::optional<Ajuste> decidirMensagem(const std::string& texto);
std::optional<Ajuste> decidirSenha(const std::string& senha);

// Why "Salvar" keeps the password dialog open (translated), none when it may
// close. The length rule applies to the password without its outer blanks.
std::optional<std::string> problemaDaSenha(const std::string& nova, const std::string& confirmacao);

// A whole number in plain decimal (optional sign), none otherwise.
std::optional<long long> inteiro(std::string_view texto);

} // namespace zerezi::ficha_conta
