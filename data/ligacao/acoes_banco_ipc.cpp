#include "data/ligacao/acoes_banco_ipc.hpp"

#include <cmath>
#include <limits>
#include <set>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "data/banco/db_privado.hpp"
#include "data/banco/esquema.hpp"
#include "data/registros/message.hpp"

namespace zerezi::ligacao {

namespace {

using nlohmann::json;

[[noreturn]] void campoInvalido(const char* campo, const char* esperado) {
  throw ErroDoBanco(std::string("Campo ") + campo + " precisa ser " + esperado + ".");
}

std::int64_t truncar(double valor) {
  // NaN cannot arrive in JSON; the ends of the range saturate.
  constexpr double limite = 9223372036854775808.0;
  if (valor >= limite) return std::numeric_limits<std::int64_t>::max();
  if (valor < -limite) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::trunc(valor));
}

std::int64_t numeroDe(const json& v, const char* campo) {
  if (auto n = base::campo::comoInteiro(v)) return *n;
  campoInvalido(campo, "um número");
}

std::string formaDeTexto(const json& v, const char* campo) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_float()) {
    // The same decimal text a real column reads as.
    Linha l{{"v", v.get<double>()}};
    return formaDeTextoDaColuna(l, "v").value_or("");
  }
  if (v.is_number()) return v.dump();
  campoInvalido(campo, "texto");
}

std::set<std::string> colunasInteiras(std::span<const banco::Coluna> colunas) {
  std::set<std::string> s;
  for (const auto& c : colunas)
    if (std::string_view(c.definicao).starts_with("INTEGER")) s.insert(c.nome);
  return s;
}

const std::set<std::string>& inteirasDe(std::string_view tabela) {
  static const std::set<std::string> conversas = colunasInteiras(banco::colunasDeConversas());
  static const std::set<std::string> mensagens = colunasInteiras(banco::colunasDeMensagens());
  static const std::set<std::string> memorias = colunasInteiras(banco::colunasDeMemorias());
  return tabela == "conversations" ? conversas : tabela == "messages" ? mensagens : memorias;
}

} // namespace

std::string textoDoCampo(const json& dados, const char* campo) {
  const json* v = base::campo::membro(dados, campo);
  if (!v) throw ErroDoBanco(std::string("Campo ") + campo + " ausente.");
  return formaDeTexto(*v, campo);
}

std::int64_t inteiroDoCampo(const json& dados, const char* campo) {
  const json* v = base::campo::membro(dados, campo);
  if (!v) throw ErroDoBanco(std::string("Campo ") + campo + " ausente.");
  return numeroDe(*v, campo);
}

std::optional<std::int64_t> inteiroOpcionalDoCampo(const json& dados, const char* campo) {
  const json* v = base::campo::membro(dados, campo);
  if (!v) return std::nullopt;
  return numeroDe(*v, campo);
}

Linha linhaDaTabela(const json& objeto, const char* tabela) {
  Linha linha = linhaDeJson(objeto);
  // Before decoding: the record's reader would drop a foreign column silently.
  banco::exigirColunas(linha, banco::colunasPermitidas(tabela), tabela);
  const auto& inteiras = inteirasDe(tabela);
  for (auto& [nome, valor] : linha)
    if (auto* d = std::get_if<double>(&valor); d && inteiras.count(nome)) valor = truncar(*d);
  return linha;
}

Linha linhaDoCampo(const json& dados, const char* campo, const char* tabela) {
  const json* v = base::campo::membro(dados, campo);
  if (!v) throw ErroDoBanco(std::string("Campo ") + campo + " ausente.");
  if (!v->is_object()) campoInvalido(campo, "um objeto");
  return linhaDaTabela(*v, tabela);
}

std::vector<Message> mensagensDoCampo(const json& dados, const char* campo) {
  std::vector<Message> r;
  const json* v = base::campo::membro(dados, campo);
  if (!v) return r;
  if (!v->is_array()) campoInvalido(campo, "uma lista");
  for (const auto& item : *v)
    if (item.is_object()) r.push_back(Message::fromRow(linhaDaTabela(item, "messages")));
  return r;
}

std::vector<std::string> textosDoCampo(const json& dados, const char* campo) {
  std::vector<std::string> r;
  const json* v = base::campo::membro(dados, campo);
  if (!v) return r;
  if (!v->is_array()) campoInvalido(campo, "uma lista");
  for (const auto& item : *v) r.push_back(formaDeTexto(item, campo));
  return r;
}

std::map<std::string, std::int64_t> revisoesDoCampo(const json& dados, const char* campo) {
  std::map<std::string, std::int64_t> r;
  const json* v = base::campo::membro(dados, campo);
  if (!v) return r;
  if (!v->is_object()) campoInvalido(campo, "um objeto");
  for (auto it = v->begin(); it != v->end(); ++it) r[it.key()] = numeroDe(it.value(), campo);
  return r;
}

} // namespace zerezi::ligacao
