#include "ui/provedores/estado_do_provedor.hpp"

#include <algorithm>

#include "data/registros/provider_profile.hpp"
#include "llm/entorno/endereco_local.hpp"
#include "textos/idioma.hpp"

namespace zerezi::cartao_provedor {

EstadoDoProvedor estadoDoProvedor(const ProviderProfile& perfil, bool daCasa) {
  if (daCasa) return EstadoDoProvedor::conectado;
  if (perfil.usaContaOficial()) return EstadoDoProvedor::contaOficial;
  // By the address itself: a public host whose name merely starts like a
  // private range, or that runs on a local server's usual port, is not local.
  if (enderecoLocal(perfil.baseUrl)) return EstadoDoProvedor::local;
  return EstadoDoProvedor::chavePropria;
}

std::string rotuloDoEstadoDoProvedor(EstadoDoProvedor estado) {
  switch (estado) {
  case EstadoDoProvedor::conectado: return t("Conectado");
  case EstadoDoProvedor::contaOficial: return t("Conta oficial");
  case EstadoDoProvedor::chavePropria: return t("Chave própria");
  case EstadoDoProvedor::local: return t("Local");
  }
  return {};
}

std::uint32_t corDoEstado(EstadoDoProvedor estado) {
  switch (estado) {
  case EstadoDoProvedor::conectado: return 0x16A34A;
  case EstadoDoProvedor::contaOficial: return 0x2563EB;
  case EstadoDoProvedor::chavePropria: return 0xD97706;
  case EstadoDoProvedor::local: return 0x64748B;
  }
  return 0;
}

std::string_view iconeDoEstado(EstadoDoProvedor estado) {
  switch (estado) {
  case EstadoDoProvedor::conectado: return "emblem-ok-symbolic";
  case EstadoDoProvedor::contaOficial: return "security-high-symbolic";
  case EstadoDoProvedor::chavePropria: return "dialog-password-symbolic";
  case EstadoDoProvedor::local: return "network-wired-symbolic";
  }
  return {};
}

ChipsDoCartao chipsDoCartao(const std::vector<std::string>& ativos, const std::string& padrao) {
  constexpr std::size_t kMaximo = 4;
  ChipsDoCartao r;
  if (!padrao.empty() && std::find(ativos.begin(), ativos.end(), padrao) != ativos.end()) {
    r.modelos.push_back(padrao);
    r.primeiroEhPadrao = true;
  }
  for (const auto& m : ativos) {
    if (r.modelos.size() == kMaximo) break;
    if (r.primeiroEhPadrao && m == padrao) continue;
    r.modelos.push_back(m);
  }
  r.alem = ativos.size() > kMaximo ? ativos.size() - kMaximo : 0;
  return r;
}

std::string resumoDosModelos(const ProviderProfile& perfil, std::size_t ativos) {
  if (perfil.models.empty()) return t("Nenhum modelo carregado ainda.");
  std::string r = std::string(t("Modelos ativos")) + " \u00B7 " + std::to_string(ativos);
  if (perfil.temFiltroDeModelos()) r += "/" + std::to_string(perfil.models.size());
  return r;
}

} // namespace zerezi::cartao_provedor
