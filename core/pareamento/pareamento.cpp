#include "core/pareamento/pareamento.hpp"

#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "sync/primitivas_cripto.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr std::size_t kTamanhoDoCodigo = 8;
constexpr std::size_t kTamanhoDoSal = 16;
constexpr std::size_t kTamanhoDaChave = 32;
constexpr std::size_t kBytesDaCaixa = 12;

constexpr const char* kTextoCodigoMalFeito = "O código tem 8 letras e números.";
constexpr const char* kTextoOutraVersao = "Este pacote veio de outra versão do app.";
constexpr const char* kTextoIlegivel = "Não reconheci este pacote de pareamento.";
constexpr const char* kTextoExpirou = "Este pareamento expirou. Gere outro no computador.";
constexpr const char* kTextoCodigoIncorreto = "Código incorreto.";

// A JSON number cut to a whole number, kept inside the 64-bit range.
std::int64_t pareamentoTruncado(const nlohmann::json& v) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
      return std::numeric_limits<std::int64_t>::max();
    return v.get<std::int64_t>();
  }
  const double d = std::trunc(v.get<double>());
  if (std::isnan(d)) return 0;
  if (d >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (d <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);
}

std::int64_t pareamentoNumeroOuZero(const nlohmann::json& objeto, const char* chave) {
  const auto it = objeto.find(chave);
  return it != objeto.end() && it->is_number() ? pareamentoTruncado(*it) : 0;
}

nlohmann::ordered_json pareamentoPerfilSemModelos(const ProviderProfile& perfil) {
  auto j = perfil.toJson();
  j.erase("models");
  j.erase("model_info");
  return j;
}

nlohmann::ordered_json pareamentoCabecalho(std::int64_t it, std::string_view k, std::string s, std::string n,
                                           std::int64_t x) {
  nlohmann::ordered_json h = nlohmann::ordered_json::object();
  h["v"] = 1;
  h["k"] = k;
  h["it"] = it;
  h["s"] = std::move(s);
  h["n"] = std::move(n);
  h["x"] = x;
  return h;
}

// The packet's readable header and sealed bytes, before any key is derived.
struct PareamentoLido {
  nlohmann::ordered_json cabecalho;
  std::string c;
  std::string k;
  std::int64_t it = 0;
  std::string s;
  std::string n;
  std::int64_t x = 0;
};

PareamentoLido pareamentoLer(std::string_view texto) {
  std::string bytes;
  try {
    bytes = Pareamento::_deB64(base::aparar(texto));
  } catch (const std::invalid_argument&) {
    throw PareamentoIlegivel(t(kTextoIlegivel));
  }
  const auto j = nlohmann::json::parse(bytes, nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw PareamentoIlegivel(t(kTextoIlegivel));
  const auto v = j.find("v");
  if (v == j.end() || (v->is_number() && pareamentoTruncado(*v) != 1))
    throw PareamentoIlegivel(t(kTextoOutraVersao));
  const auto it = j.find("it");
  const auto x = j.find("x");
  if (!v->is_number() || it == j.end() || !it->is_number() || x == j.end() || !x->is_number())
    throw PareamentoIlegivel(t(kTextoIlegivel));
  PareamentoLido r;
  try {
    r.c = Pareamento::_deB64(base::campo::formaDeTexto(j, "c"));
  } catch (const std::invalid_argument&) {
    throw PareamentoIlegivel(t(kTextoIlegivel));
  }
  r.k = base::campo::formaDeTexto(j, "k");
  r.it = pareamentoTruncado(*it);
  r.s = base::campo::formaDeTexto(j, "s");
  r.n = base::campo::formaDeTexto(j, "n");
  r.x = pareamentoTruncado(*x);
  r.cabecalho = pareamentoCabecalho(r.it, r.k, r.s, r.n, r.x);
  return r;
}

} // namespace

PareamentoErro::PareamentoErro(std::string mensagem) : std::runtime_error(mensagem), mensagem_(std::move(mensagem)) {}

Pacote::~Pacote() { primitivas::apagar(chave); }

Pacote Pacote::deProvedor(const ProviderProfile& perfil, std::string chave, std::string origem) {
  Pacote p(ProviderProfile::fromJson(pareamentoPerfilSemModelos(perfil)));
  p.chave = std::move(chave);
  p.origem = std::move(origem);
  p.criadoEm = Pareamento::agoraMs();
  p.expiraEm = p.criadoEm + kVidaMs;
  return p;
}

bool Pacote::vencido() const { return expiraEm < Pareamento::agoraMs(); }

nlohmann::ordered_json Pacote::toJson() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["provedor"] = pareamentoPerfilSemModelos(provedor);
  j["chave"] = chave;
  j["criado_em"] = criadoEm;
  j["expira_em"] = expiraEm;
  if (!origem.empty()) j["origem"] = origem;
  return j;
}

Pacote Pacote::fromJson(const nlohmann::json& objeto) {
  if (!objeto.is_object()) throw std::invalid_argument("pacote não é um objeto");
  const auto provedor = objeto.find("provedor");
  if (provedor == objeto.end() || !provedor->is_object()) throw std::invalid_argument("pacote sem provedor");
  Pacote p(ProviderProfile::fromJson(*provedor));
  p.chave = base::campo::formaDeTexto(objeto, "chave");
  p.origem = base::campo::formaDeTexto(objeto, "origem");
  p.criadoEm = pareamentoNumeroOuZero(objeto, "criado_em");
  p.expiraEm = pareamentoNumeroOuZero(objeto, "expira_em");
  return p;
}

std::string Pareamento::normalizar(std::string_view texto) {
  std::string r;
  r.reserve(texto.size());
  for (char ch : texto) {
    char c = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    if (c == 'I' || c == 'L') c = '1';
    else if (c == 'O') c = '0';
    else if (c == 'U') c = 'V';
    // Bytes of accented letters are never in the alphabet, so they go too.
    if (kAlfabeto.find(c) != std::string_view::npos) r.push_back(c);
  }
  return r;
}

std::string Pareamento::formatar(std::string_view texto) {
  std::string n = normalizar(texto);
  if (n.size() < 5) return n;
  return n.substr(0, 4) + "-" + n.substr(4);
}

bool Pareamento::codigoCompleto(std::string_view texto) { return normalizar(texto).size() == kTamanhoDoCodigo; }

std::string Pareamento::novoCodigo() {
  primitivas::Apagando sorte(_aleatorio(kTamanhoDoCodigo));
  std::string r(kTamanhoDoCodigo, '0');
  // 256 is a multiple of 32: the low five bits of a byte are an even draw.
  for (std::size_t i = 0; i < kTamanhoDoCodigo; ++i)
    r[i] = kAlfabeto[static_cast<unsigned char>(sorte.bytes[i]) & 31u];
  return r;
}

std::string Pareamento::_exigirCodigo(std::string_view texto) {
  std::string n = normalizar(texto);
  if (n.size() != kTamanhoDoCodigo) throw CodigoErrado(t(kTextoCodigoMalFeito));
  return n;
}

base::Tarefa<std::string> Pareamento::_derivar(std::string codigo, std::string sal, std::int64_t iteracoes) {
  if (iteracoes < 1 || iteracoes > kMaisIteracoes) throw std::invalid_argument("iterações fora do limite");
  primitivas::Apagando senha(normalizar(codigo));
  primitivas::apagar(codigo);
  auto trabalho = base::emTrabalhador([senha = senha.bytes, sal = std::move(sal), iteracoes]() mutable {
    primitivas::Apagando s(std::move(senha));
    return primitivas::pbkdf2Sha256(s.bytes, sal, static_cast<int>(iteracoes), kTamanhoDaChave);
  });
  co_return co_await std::move(trabalho);
}

base::Tarefa<std::string> Pareamento::idDaCaixa(std::string codigo) {
  primitivas::Apagando c(_exigirCodigo(codigo));
  primitivas::apagar(codigo);
  auto derivacao = _derivar(c.bytes, std::string(kRotuloDaCaixa), kIteracoes);
  primitivas::Apagando chave(co_await std::move(derivacao));
  co_return primitivas::b64(std::string_view(chave.bytes).substr(0, kBytesDaCaixa));
}

base::Tarefa<std::string> Pareamento::cifrar(Pacote pacote, std::string codigo) {
  primitivas::Apagando c(_exigirCodigo(codigo));
  primitivas::apagar(codigo);
  primitivas::Apagando claro(pacote.toJson().dump());
  const std::string sal = _aleatorio(kTamanhoDoSal);
  const std::string nonce = _aleatorio(primitivas::kNonceGcm);
  auto cabecalho = pareamentoCabecalho(kIteracoes, kFormato, primitivas::b64(sal), primitivas::b64(nonce),
                                       pacote.expiraEm);
  auto derivacao = _derivar(c.bytes, sal, kIteracoes);
  primitivas::Apagando chave(co_await std::move(derivacao));
  const std::string selado = primitivas::selarGcm(chave.bytes, nonce, _aad(cabecalho), claro.bytes);
  cabecalho["c"] = primitivas::b64(selado);
  co_return primitivas::b64(cabecalho.dump());
}

base::Tarefa<Pacote> Pareamento::decifrar(std::string texto, std::string codigo) {
  primitivas::Apagando c(_exigirCodigo(codigo));
  primitivas::apagar(codigo);
  const PareamentoLido lido = pareamentoLer(texto);
  // Refused before any derivation: an old packet costs nothing.
  if (lido.x < agoraMs()) throw PareamentoExpirado(t(kTextoExpirou));
  if (lido.k != kFormato || lido.it < kMenosIteracoes || lido.it > kMaisIteracoes)
    throw PareamentoIlegivel(t(kTextoIlegivel));
  std::string sal, nonce;
  try {
    sal = _deB64(lido.s);
    nonce = _deB64(lido.n);
  } catch (const std::invalid_argument&) {
    throw PareamentoIlegivel(t(kTextoIlegivel));
  }
  if (lido.c.size() <= primitivas::kTagGcm) throw PareamentoIlegivel(t(kTextoIlegivel));
  // GCM here takes 12-byte nonces only; no key opens another.
  if (nonce.size() != primitivas::kNonceGcm) throw CodigoErrado(t(kTextoCodigoIncorreto));
  auto derivacao = _derivar(c.bytes, sal, lido.it);
  primitivas::Apagando chave(co_await std::move(derivacao));
  const std::string_view todo = lido.c;
  std::string aberto;
  try {
    aberto = primitivas::abrirGcm(chave.bytes, nonce, _aad(lido.cabecalho),
                                  todo.substr(0, todo.size() - primitivas::kTagGcm),
                                  todo.substr(todo.size() - primitivas::kTagGcm));
  } catch (const std::runtime_error&) {
    throw CodigoErrado(t(kTextoCodigoIncorreto));
  }
  primitivas::Apagando claro(std::move(aberto));
  std::optional<Pacote> pacote;
  try {
    pacote.emplace(Pacote::fromJson(nlohmann::json::parse(claro.bytes)));
  } catch (const std::exception&) {
    throw CodigoErrado(t(kTextoCodigoIncorreto));
  }
  if (pacote->vencido()) throw PareamentoExpirado(t(kTextoExpirou));
  co_return std::move(*pacote);
}

std::string Pareamento::textoDoQr(std::string_view codigo, std::string_view selado) {
  std::string r(kPrefixoDoQr);
  r += normalizar(codigo);
  r += ':';
  r += selado;
  return r;
}

std::string Pareamento::_aad(const nlohmann::ordered_json& cabecalho) {
  std::string r(kPrefixoDoAad);
  bool primeiro = true;
  for (const char* chave : {"v", "k", "it", "s", "n", "x"}) {
    if (!primeiro) r += '|';
    primeiro = false;
    const auto it = cabecalho.find(chave);
    if (it == cabecalho.end()) continue;
    r += it->is_string() ? it->get<std::string>() : it->dump();
  }
  return r;
}

std::string Pareamento::_aleatorio(std::size_t n) { return primitivas::aleatorios(n); }

std::string Pareamento::_deB64(std::string_view texto) {
  if (texto.empty()) return {};
  std::string r;
  if (!primitivas::deB64(texto, r)) throw std::invalid_argument("base64url inválido");
  return r;
}

std::int64_t Pareamento::agoraMs() { return _relogio()(); }

std::function<std::int64_t()>& Pareamento::_relogio() {
  static std::function<std::int64_t()> relogio = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  return relogio;
}

} // namespace zerezi
