#include "ia_local/ponte/ponte_protocolo.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include <nlohmann/json.hpp>

#include "sync/primitivas_cripto.hpp"

namespace zerezi {

std::int64_t ponte::agoraMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

PonteCifraErro::PonteCifraErro() : std::runtime_error("quadro cifrado inválido") {}
ConviteInvalido::ConviteInvalido(std::string motivo)
    : std::runtime_error("convite inválido: " + motivo), motivo_(std::move(motivo)) {}
PonteRecusada::PonteRecusada(std::string motivo)
    : std::runtime_error("ponte recusada: " + motivo), motivo_(std::move(motivo)) {}
RepasseErro::RepasseErro(int status, std::string tipo, std::string mensagem)
    : std::runtime_error("repasse " + std::to_string(status) + " " + tipo + ": " + mensagem), status_(status),
      tipo_(std::move(tipo)), mensagem_(std::move(mensagem)) {}

namespace ponte_protocolo_detalhe {

constexpr std::string_view kEspacos = " \t\r\n\f\v";

std::string_view aparado(std::string_view s) {
  const auto ini = s.find_first_not_of(kEspacos);
  if (ini == std::string_view::npos) return {};
  const auto fim = s.find_last_not_of(kEspacos);
  return s.substr(ini, fim - ini + 1);
}

// Peers may hand us any bytes; a line we write never throws over them.
std::string compacto(const JsonDaPonte& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

// The text form of a JSON value: a text as it is, anything else as JSON.
std::string comoTexto(const JsonDaPonte& v) { return v.is_string() ? v.get<std::string>() : compacto(v); }

struct FormatoRuim {};

std::string bytesDeB64(const JsonDaPonte& obj, const char* campo) {
  const auto it = obj.find(campo);
  if (it == obj.end() || !it->is_string()) throw FormatoRuim{};
  std::string bytes;
  if (!primitivas::deB64(it->get_ref<const std::string&>(), bytes)) throw FormatoRuim{};
  return bytes;
}

std::int64_t inteiroDe(const JsonDaPonte& v) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
      throw FormatoRuim{};
    return v.get<std::int64_t>();
  }
  if (v.is_number_float()) {
    const double d = std::trunc(v.get<double>());
    // Outside what an int64 holds the cast is undefined.
    if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18) throw FormatoRuim{};
    return static_cast<std::int64_t>(d);
  }
  throw FormatoRuim{};
}

// An address as 4 or 16 bytes, or nothing when the text is not one.
std::optional<std::vector<std::uint8_t>> bytesDoEndereco(std::string_view texto) {
  std::string s(texto);
  if (s.size() >= 2 && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
  if (const auto zona = s.find('%'); zona != std::string::npos) s.resize(zona);
  in_addr v4{};
  if (inet_pton(AF_INET, s.c_str(), &v4) == 1) {
    std::vector<std::uint8_t> b(4);
    std::memcpy(b.data(), &v4, 4);
    return b;
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, s.c_str(), &v6) == 1) {
    std::vector<std::uint8_t> b(16);
    std::memcpy(b.data(), &v6, 16);
    return b;
  }
  return std::nullopt;
}

bool ipv4Mapeado(const std::vector<std::uint8_t>& b) {
  return b.size() == 16 && std::all_of(b.begin(), b.begin() + 10, [](std::uint8_t x) { return x == 0; }) &&
         b[10] == 0xff && b[11] == 0xff;
}

bool loopback(const std::vector<std::uint8_t>& b) {
  if (b.size() == 4) return b[0] == 127;
  if (ipv4Mapeado(b)) return b[12] == 127;
  return std::all_of(b.begin(), b.begin() + 15, [](std::uint8_t x) { return x == 0; }) && b[15] == 1;
}

bool linkLocal(const std::vector<std::uint8_t>& b) {
  if (b.size() == 4) return b[0] == 169 && b[1] == 254;
  if (ipv4Mapeado(b)) return b[12] == 169 && b[13] == 254;
  return b[0] == 0xfe && (b[1] & 0xc0) == 0x80;
}

bool privadoV4(const std::uint8_t* b) {
  return b[0] == 10 || (b[0] == 172 && b[1] >= 16 && b[1] <= 31) || (b[0] == 192 && b[1] == 168);
}

bool interfaceVirtual(std::string nome) {
  std::transform(nome.begin(), nome.end(), nome.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* prefixo : {"docker", "br-", "veth", "virbr", "lxc"})
    if (nome.starts_with(prefixo)) return true;
  return nome.find("vmnet") != std::string::npos;
}

// The usual text form (IPv6 compressed, without brackets).
std::string textoDoEndereco(const std::vector<std::uint8_t>& b) {
  std::array<char, INET6_ADDRSTRLEN> s{};
  if (!inet_ntop(b.size() == 4 ? AF_INET : AF_INET6, b.data(), s.data(), socklen_t(s.size()))) return {};
  return s.data();
}

} // namespace ponte_protocolo_detalhe

namespace pd = ponte_protocolo_detalhe;

bool ConviteDaPonte::pareceConvite(std::string_view texto) {
  return pd::aparado(texto).starts_with(ponte::kPrefixoDoConvite);
}

ConviteDaPonte ConviteDaPonte::ler(std::string_view texto) { return ler(texto, ponte::agoraMs()); }

ConviteDaPonte ConviteDaPonte::ler(std::string_view texto, std::int64_t agoraMs) {
  const auto t = pd::aparado(texto);
  const std::string_view prefixo = ponte::kPrefixoDoConvite;
  if (!t.starts_with(prefixo)) throw ConviteInvalido("outro");
  ConviteDaPonte c;
  try {
    std::string bytes;
    if (!primitivas::deB64(t.substr(prefixo.size()), bytes)) throw pd::FormatoRuim{};
    // The parser refuses malformed UTF-8 as it refuses bad JSON.
    const auto obj = JsonDaPonte::parse(bytes, nullptr, false);
    if (obj.is_discarded() || !obj.is_object()) throw pd::FormatoRuim{};
    if (const auto it = obj.find("pc"); it != obj.end() && !it->is_null()) c.pc = pd::comoTexto(*it);
    if (const auto it = obj.find("n"); it != obj.end() && !it->is_null()) {
      if (!it->is_string()) throw pd::FormatoRuim{};
      c.n = it->get<std::string>();
    }
    c.k = pd::bytesDeB64(obj, "k");
    c.s = pd::bytesDeB64(obj, "s");
    if (const auto it = obj.find("e"); it != obj.end() && !it->is_null()) {
      if (!it->is_array()) throw pd::FormatoRuim{};
      for (const auto& el : *it) c.e.push_back(pd::comoTexto(el));
    }
    const auto x = obj.find("x");
    if (x == obj.end()) throw pd::FormatoRuim{};
    c.x = pd::inteiroDe(*x);
  } catch (const pd::FormatoRuim&) {
    throw ConviteInvalido("formato");
  } catch (const nlohmann::json::exception&) {
    throw ConviteInvalido("formato");
  }
  if (c.pc.empty() || c.k.size() != primitivas::kChaveX25519 || c.s.size() < 16) throw ConviteInvalido("formato");
  if (c.x < agoraMs) throw ConviteInvalido("vencido");
  return c;
}

std::string ConviteDaPonte::paraQr() const {
  JsonDaPonte obj;
  obj["pc"] = pc;
  obj["n"] = n;
  obj["k"] = primitivas::b64(k);
  obj["s"] = primitivas::b64(s);
  obj["e"] = e;
  obj["x"] = x;
  return std::string(ponte::kPrefixoDoConvite) + primitivas::b64(pd::compacto(obj));
}

std::optional<JsonDaPonte> PonteProtocolo::lerLinha(std::string_view linha) {
  auto j = JsonDaPonte::parse(linha, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

std::string PonteProtocolo::escreverLinha(const JsonDaPonte& objeto) { return pd::compacto(objeto); }

base::Tarefa<std::vector<std::string>> PonteProtocolo::enderecosLocais(int porta) {
  auto listar = [porta] {
    std::vector<std::pair<std::string, std::string>> interfaces;
    ifaddrs* lista = nullptr;
    if (getifaddrs(&lista) != 0) return std::vector<std::string>{};
    for (const ifaddrs* i = lista; i; i = i->ifa_next) {
      if (!i->ifa_addr || !i->ifa_name) continue;
      std::array<char, INET6_ADDRSTRLEN> s{};
      const void* bruto = nullptr;
      if (i->ifa_addr->sa_family == AF_INET)
        bruto = &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr;
      else if (i->ifa_addr->sa_family == AF_INET6)
        bruto = &reinterpret_cast<const sockaddr_in6*>(i->ifa_addr)->sin6_addr;
      if (!bruto || !inet_ntop(i->ifa_addr->sa_family, bruto, s.data(), socklen_t(s.size()))) continue;
      interfaces.emplace_back(i->ifa_name, s.data());
    }
    freeifaddrs(lista);
    return filtrarEnderecos(interfaces, porta);
  };
  co_return co_await base::emTrabalhador(std::move(listar));
}

std::vector<std::string>
PonteProtocolo::filtrarEnderecos(const std::vector<std::pair<std::string, std::string>>& interfaces, int porta) {
  std::vector<std::string> r;
  for (const auto& [nome, texto] : interfaces) {
    if (pd::interfaceVirtual(nome)) continue;
    const auto b = pd::bytesDoEndereco(texto);
    if (!b || pd::loopback(*b) || pd::linkLocal(*b) || !enderecoPrivado(texto)) continue;
    const auto s = pd::textoDoEndereco(*b);
    if (!s.empty()) r.push_back(s + ":" + std::to_string(porta));
  }
  return r;
}

bool PonteProtocolo::enderecoPrivado(std::string_view endereco) {
  const auto b = pd::bytesDoEndereco(endereco);
  if (!b) return false;
  if (pd::loopback(*b) || pd::linkLocal(*b)) return true;
  if (b->size() == 4) return pd::privadoV4(b->data());
  if (pd::ipv4Mapeado(*b)) return pd::privadoV4(b->data() + 12);
  return ((*b)[0] & 0xfe) == 0xfc;
}

std::string PonteProtocolo::marcaDoPc(std::string_view pc) {
  auto m = primitivas::b64(pc);
  if (m.size() < 10) m.append(10 - m.size(), 'x');
  return m.substr(0, 10);
}

} // namespace zerezi
