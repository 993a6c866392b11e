#include "tests/mensagens/canais/ensaio/contas_de_ensaio.hpp"

#include <glib.h>

#include <algorithm>
#include <cctype>

namespace ensaio {

using nlohmann::json;

std::string emailNormalizado(const std::string& email) {
  std::string r;
  for (unsigned char c : email)
    if (!std::isspace(c)) r += static_cast<char>(std::tolower(c));
  const auto arroba = r.find('@');
  if (arroba == std::string::npos || arroba == 0 || arroba + 1 == r.size()) return {};
  return r;
}

namespace {

std::string nomeDoEmail(const std::string& email) {
  std::string nome = email.substr(0, email.find('@'));
  std::replace_if(nome.begin(), nome.end(), [](char c) { return c == '.' || c == '_' || c == '-'; }, ' ');
  if (!nome.empty()) nome[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(nome[0])));
  return nome;
}

fakes::RespostaDoServico erro(unsigned status, const char* tipo, const char* mensagem) {
  return {status, json{{"error", {{"type", tipo}, {"message", mensagem}}}}.dump()};
}

} // namespace

ContasDeEnsaio::ContasDeEnsaio(fakes::ServicoDeConta& servico, std::string arquivo) : arquivo_(std::move(arquivo)) {
  gchar* texto = nullptr;
  gsize n = 0;
  if (g_file_get_contents(arquivo_.c_str(), &texto, &n, nullptr)) {
    const json salvo = json::parse(std::string(texto, n), nullptr, false);
    g_free(texto);
    if (salvo.is_object()) {
      proximo_ = std::max(10, salvo.value("proximo", 10));
      for (const auto& c : salvo.value("contas", json::array()))
        if (c.is_object() && !c.value("email", "").empty() && !c.value("chave", "").empty())
          contas_.push_back({c.value("email", ""), c.value("chave", ""), c.value("id", ""), c.value("nome", "")});
    }
  }
  for (const char* modo : {"/zu/auth/signin", "/zu/auth/signup"})
    servico.responder("POST", modo, [this](const fakes::PedidoAoServico& p) -> fakes::RespostaDoServico {
      const json corpo = json::parse(p.corpo, nullptr, false);
      const std::string email = emailNormalizado(corpo.is_object() ? corpo.value("email", "") : "");
      if (email.empty()) return erro(400, "email_invalido", "Informe um e-mail válido.");
      const ContaDeEnsaio& c = entrar(email);
      return {200, json{{"api_key", c.chave}, {"user", usuario(c)}}.dump()};
    });
  servico.responder("GET", "/zu/me", [this](const fakes::PedidoAoServico& p) -> fakes::RespostaDoServico {
    const std::string auth = p.cabecalho("Authorization").value_or("");
    for (const auto& c : contas_)
      if (auth == "Bearer " + c.chave) return {200, usuario(c).dump()};
    return erro(401, "unauthorized", "Sessão inválida.");
  });
}

json ContasDeEnsaio::usuario(const ContaDeEnsaio& c) const {
  const bool amostra = c.chave == kChaveDaAmostra;
  // The sample account is staff, so the administration pages are offered.
  return {{"id", c.id}, {"name", c.nome}, {"email", c.email}, {"plan", "pro"}, {"role", amostra ? "admin" : "user"}};
}

ContaDeEnsaio& ContasDeEnsaio::entrar(const std::string& email) {
  for (auto& c : contas_)
    if (c.email == email) return c;
  const bool amostra = contas_.empty();
  if (amostra) {
    contas_.push_back({email, kChaveDaAmostra, kIdDaAmostra, "Ana Souza"});
  } else {
    gchar* uuid = g_uuid_string_random();
    contas_.push_back({email, std::string("chave-") + uuid, "u" + std::to_string(proximo_++), nomeDoEmail(email)});
    g_free(uuid);
  }
  gravar();
  if (aoTerConta) aoTerConta(contas_.back(), amostra);
  return contas_.back();
}

void ContasDeEnsaio::anunciarSalvas() {
  if (!aoTerConta) return;
  for (const auto& c : contas_) aoTerConta(c, c.chave == kChaveDaAmostra);
}

void ContasDeEnsaio::gravar() const {
  json contas = json::array();
  for (const auto& c : contas_) contas.push_back({{"email", c.email}, {"chave", c.chave}, {"id", c.id}, {"nome", c.nome}});
  const std::string texto = json{{"proximo", proximo_}, {"contas", contas}}.dump(2);
  GError* e = nullptr;
  if (!g_file_set_contents(arquivo_.c_str(), texto.data(), static_cast<gssize>(texto.size()), &e)) {
    g_printerr("servico_de_ensaio: não gravei %s: %s\n", arquivo_.c_str(), e->message);
    g_error_free(e);
  }
}

} // namespace ensaio
