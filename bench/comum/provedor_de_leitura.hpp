#pragma once
// The fake provider's side of a reading turn: round i asks for one line of
// src/modulo.txt through ler_arquivo, the last round answers in text. The
// provider is reached by this machine's name when that resolves to the
// loopback, so the turn takes the code preset of rounds and not a local
// model's, which stops the loop after 8.
#include <string>

#include <gio/gio.h>
#include <glib.h>
#include <nlohmann/json.hpp>

#include "tests/fakes/provedor_de_ia.hpp"

namespace bancada {

inline std::string rodadaDeLeitura(int i) {
  using json = nlohmann::json;
  namespace formato = fakes::formato;
  json calls = json::array(
      {{{"index", 0},
        {"id", "c" + std::to_string(i)},
        {"type", "function"},
        {"function",
         {{"name", "ler_arquivo"},
          {"arguments",
           json{{"caminho", "src/modulo.txt"}, {"linha_inicial", 1 + i % 40}, {"quantidade_linhas", 1}}.dump()}}}}});
  std::string corpo;
  for (const auto& ev : formato::sseOpenAi(
           {json{{"choices", {{{"index", 0}, {"delta", {{"tool_calls", calls}}}}}}}.dump(),
            json{{"choices", {{{"index", 0}, {"delta", json::object()}, {"finish_reason", "tool_calls"}}}}}.dump()}))
    corpo += ev;
  return corpo;
}

inline std::string respostaFinalDaLeitura() {
  using json = nlohmann::json;
  namespace formato = fakes::formato;
  std::string corpo;
  for (const auto& ev : formato::sseOpenAi(
           {formato::deltaOpenAi("Pronto."),
            json{{"choices", {{{"index", 0}, {"delta", json::object()}, {"finish_reason", "stop"}}}}}.dump()}))
    corpo += ev;
  return corpo;
}

// This machine's name when it resolves to 127.0.0.1; empty otherwise.
inline std::string nomeDoLaco() {
  const std::string nome = g_get_host_name();
  GResolver* r = g_resolver_get_default();
  GList* enderecos = g_resolver_lookup_by_name(r, nome.c_str(), nullptr, nullptr);
  bool laco = false;
  for (GList* l = enderecos; l; l = l->next) {
    gchar* texto = g_inet_address_to_string(G_INET_ADDRESS(l->data));
    laco = laco || std::string(texto) == "127.0.0.1";
    g_free(texto);
  }
  g_resolver_free_addresses(enderecos);
  g_object_unref(r);
  return laco ? nome : std::string();
}

// The provider's address with the loopback named as this machine, when it can be.
inline std::string enderecoPeloNome(std::string endereco) {
  if (const std::string nome = nomeDoLaco(); !nome.empty()) {
    const auto pos = endereco.find("127.0.0.1");
    if (pos != std::string::npos) endereco.replace(pos, 9, nome);
  }
  return endereco;
}

} // namespace bancada
