#pragma once
// The system prompt a request carried, cut into its blocks.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/fakes/provedor_de_ia.hpp"

namespace teste {

inline std::string sistemaDoPedido(const fakes::PedidoAoProvedor& pedido) {
  auto corpo = nlohmann::json::parse(pedido.corpo);
  for (const auto& m : corpo["messages"]) {
    if (m.value("role", "") == "system" && m["content"].is_string()) return m["content"];
  }
  return {};
}

// The personality may hold blank lines of its own, so it is taken off the
// front before the rest is cut at each blank line.
inline std::vector<std::string> blocosDepoisDe(const std::string& sistema, const std::string& primeiro) {
  std::vector<std::string> r;
  if (sistema.rfind(primeiro + "\n\n", 0) != 0) return {"<não começa pela personalidade>"};
  std::string resto = sistema.substr(primeiro.size() + 2);
  for (std::size_t i; (i = resto.find("\n\n")) != std::string::npos; resto = resto.substr(i + 2)) {
    r.push_back(resto.substr(0, i));
  }
  r.push_back(resto);
  return r;
}

// Whether each block begins with the expected start, one for one.
inline ::testing::AssertionResult comecamCom(const std::vector<std::string>& blocos,
                                             const std::vector<std::string>& inicios) {
  bool ok = blocos.size() == inicios.size();
  for (std::size_t i = 0; ok && i < blocos.size(); ++i) ok = blocos[i].rfind(inicios[i], 0) == 0;
  if (ok) return ::testing::AssertionSuccess();
  auto falha = ::testing::AssertionFailure() << "blocks:";
  for (const auto& b : blocos) falha << "\n  [" << b.substr(0, 60) << "]";
  return falha;
}

} // namespace teste
