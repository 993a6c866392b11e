#include "dazudirs/diario.hpp"

#include <glib.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "data/arquivo_atomico.hpp"
#include "data/banco/espera_compartilhada.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace fs = std::filesystem;

namespace zerezi {

namespace {

using nlohmann::ordered_json;

std::string hexDoDiario(const std::string& texto) {
  gchar* h = g_compute_checksum_for_string(G_CHECKSUM_SHA256, texto.data(), static_cast<gssize>(texto.size()));
  std::string r = h;
  g_free(h);
  return r;
}

// Code points from the end: a lead byte is any byte that is not 10xxxxxx.
std::string ultimosPontosDoDiario(const std::string& texto, std::size_t maximo) {
  std::size_t vistos = 0;
  for (std::size_t i = texto.size(); i > 0; --i) {
    if ((static_cast<unsigned char>(texto[i - 1]) & 0xC0) == 0x80) continue;
    if (++vistos == maximo) return texto.substr(i - 1);
  }
  return texto;
}

ordered_json cadernoEmJson(const CadernoDaDazudir& c) {
  ordered_json entradas = ordered_json::array();
  for (const auto& e : c.entradas)
    entradas.push_back(ordered_json{{"id", e.id},
                                    {"quando", e.quando},
                                    {"resumo", e.resumo},
                                    {"proximo", e.proximo},
                                    {"objetivo", e.objetivo},
                                    {"concluida", e.concluida}});
  return ordered_json{{"resumo", c.resumo}, {"entradas", std::move(entradas)}};
}

CadernoDaDazudir cadernoDeJson(const nlohmann::json& raiz) {
  if (!raiz.is_object()) throw ErroDoDiario("diary_unreadable");
  CadernoDaDazudir c;
  c.resumo = base::campo::formaDeTexto(raiz, "resumo");
  auto it = raiz.find("entradas");
  if (it == raiz.end()) return c;
  if (!it->is_array()) throw ErroDoDiario("diary_unreadable");
  for (const auto& e : *it) {
    if (!e.is_object()) throw ErroDoDiario("diary_unreadable");
    EntradaDoDiarioDeBordo x;
    x.id = base::campo::formaDeTexto(e, "id");
    x.quando = base::campo::formaDeTexto(e, "quando");
    x.resumo = base::campo::formaDeTexto(e, "resumo");
    x.proximo = base::campo::formaDeTexto(e, "proximo");
    x.objetivo = base::campo::formaDeTexto(e, "objetivo");
    auto feito = e.find("concluida");
    x.concluida = feito != e.end() && feito->is_boolean() && feito->get<bool>();
    c.entradas.push_back(std::move(x));
  }
  return c;
}

// Blocking; a missing file is an empty logbook.
CadernoDaDazudir lerCaderno(const std::string& caminho) {
  std::error_code ec;
  if (!fs::exists(caminho, ec)) return {};
  std::ifstream f(caminho, std::ios::binary);
  if (!f)
    throw fs::filesystem_error("não foi possível ler o diário", caminho, std::make_error_code(std::errc::io_error));
  std::ostringstream s;
  s << f.rdbuf();
  nlohmann::json raiz;
  try {
    raiz = nlohmann::json::parse(s.str());
  } catch (const nlohmann::json::exception&) {
    throw ErroDoDiario("diary_unreadable");
  }
  return cadernoDeJson(raiz);
}

} // namespace

std::string apararDiario(std::string_view texto, std::size_t maximo) {
  std::size_t vistos = 0;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if ((static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80) continue;
    if (vistos++ == maximo) return std::string(texto.substr(0, i));
  }
  return std::string(texto);
}

std::string quandoDoDiario(std::chrono::system_clock::time_point momento) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(momento.time_since_epoch()).count();
  std::int64_t segundos = micros / 1'000'000;
  std::int64_t resto = micros % 1'000'000;
  if (resto < 0) {
    resto += 1'000'000;
    segundos -= 1;
  }
  const std::time_t t = static_cast<std::time_t>(segundos);
  std::tm local{};
  localtime_r(&t, &local);
  char base[32];
  std::strftime(base, sizeof base, "%Y-%m-%dT%H:%M:%S", &local);
  char fracao[16];
  if (resto % 1000 == 0)
    g_snprintf(fracao, sizeof fracao, ".%03d", static_cast<int>(resto / 1000));
  else
    g_snprintf(fracao, sizeof fracao, ".%06d", static_cast<int>(resto));
  return std::string(base) + fracao;
}

std::string CadernoDaDazudir::checkpoint() const {
  std::vector<std::string> partes;
  if (!resumo.empty()) partes.push_back(resumo);
  for (const auto& e : entradas) partes.push_back(e.quando + ": " + e.resumo + "\nPróximo passo: " + e.proximo);
  std::string r;
  for (const auto& p : partes) r += (r.empty() ? "" : "\n\n") + p;
  return r;
}

DiarioDeBordo& DiarioDeBordo::instance() {
  static DiarioDeBordo d;
  return d;
}

DiarioDeBordo::DiarioDeBordo() : vez_(std::make_unique<banco::Fila>()) {}
DiarioDeBordo::~DiarioDeBordo() = default;

std::string DiarioDeBordo::arquivo(const std::string& conta, const std::string& dazudirId) {
  if (conta.empty()) throw ErroDoDiario("diary_account_required");
  return plataforma::pastaDeSuporteDoAplicativo() + "/dazudirs-diario/" + hexDoDiario(conta) + "/" +
         hexDoDiario(dazudirId) + ".json";
}

base::Tarefa<void> DiarioDeBordo::anexar(std::string conta, std::string dazudirId, EntradaDoDiarioDeBordo entrada) {
  const std::string caminho = arquivo(conta, dazudirId);
  auto vez = co_await vez_->vez();
  auto ler = base::emTrabalhador([caminho] { return lerCaderno(caminho); });
  CadernoDaDazudir c = co_await std::move(ler);
  for (const auto& e : c.entradas)
    if (e.id == entrada.id) co_return;
  entrada.resumo = apararDiario(entrada.resumo, kTexto);
  entrada.proximo = apararDiario(entrada.proximo, kTexto);
  c.entradas.push_back(std::move(entrada));
  while (c.entradas.size() > kEntradas) {
    const EntradaDoDiarioDeBordo velha = c.entradas.front();
    c.entradas.erase(c.entradas.begin());
    c.resumo = base::aparar(c.resumo + "\n" + velha.quando + ": " + velha.resumo + " (" + velha.proximo + ")");
    c.resumo = ultimosPontosDoDiario(c.resumo, kResumo);
  }
  fs::create_directories(fs::path(caminho).parent_path());
  const std::string texto = cadernoEmJson(c).dump(-1, ' ', false, ordered_json::error_handler_t::replace);
  co_await ArquivoAtomico::gravarTexto(caminho, texto);
}

base::Tarefa<CadernoDaDazudir> DiarioDeBordo::ler(std::string conta, std::string dazudirId) {
  const std::string caminho = arquivo(conta, dazudirId);
  // After the appends asked for before this read.
  { auto vez = co_await vez_->vez(); }
  auto ler = base::emTrabalhador([caminho] { return lerCaderno(caminho); });
  CadernoDaDazudir c = co_await std::move(ler);
  co_return c;
}

} // namespace zerezi
