#include "core/projetos/diario_de_conexoes.hpp"

#include <algorithm>
#include <stdexcept>
#include <map>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "data/log_local.hpp"

namespace zerezi {

namespace {

constexpr const char* kEventos[] = {"conectando", "conectou", "retomou", "caiu", "desconectou", "erro", "comando"};
constexpr const char* kFalhas[] = {"autenticacao", "identidade", "rede", "outra"};
constexpr std::size_t kMaxDestino = 500;
// 100 million days either side of the epoch.
constexpr std::uint64_t kMaiorMs = 8640000000000000ULL;

template <typename E, std::size_t N>
std::optional<E> porNome(const char* const (&nomes)[N], const std::string& nome) {
  for (std::size_t i = 0; i < N; ++i)
    if (nome == nomes[i]) return static_cast<E>(i);
  return std::nullopt;
}

std::string emTexto(const std::vector<RegistroDeConexao>& lista) {
  auto a = nlohmann::ordered_json::array();
  for (const auto& r : lista) {
    nlohmann::ordered_json o;
    o["destino"] = r.destino;
    o["evento"] = kEventos[static_cast<int>(r.evento)];
    o["em"] = r.em;
    if (r.falha) o["falha"] = kFalhas[static_cast<int>(*r.falha)];
    if (r.duracao) o["duracao"] = *r.duracao;
    if (r.codigo) o["codigo"] = *r.codigo;
    a.push_back(std::move(o));
  }
  return a.dump();
}

} // namespace

const char* nomeDoEventoDeConexao(EventoDeConexao evento) { return kEventos[static_cast<int>(evento)]; }
const char* nomeDaFalhaDeConexao(FalhaDeConexao falha) { return kFalhas[static_cast<int>(falha)]; }

std::string destinoSsh(const std::string& usuario, const std::string& host, int porta) {
  gchar* h = g_ascii_strdown(host.c_str(), static_cast<gssize>(host.size()));
  std::string r = "ssh:" + usuario + "@" + h + ":" + std::to_string(porta);
  g_free(h);
  return r;
}

DiarioDeConexoes& DiarioDeConexoes::instance() {
  static DiarioDeConexoes d;
  return d;
}

void DiarioDeConexoes::configurar(std::function<std::string()> contaAtual,
                                  std::function<std::optional<std::string>(const std::string&)> ler,
                                  std::function<base::Tarefa<void>(std::string, std::string)> gravar) {
  contaAtual_ = std::move(contaAtual);
  ler_ = std::move(ler);
  gravar_ = std::move(gravar);
  contaCarregada_.reset();
  entradas_.clear();
}

std::string DiarioDeConexoes::conta() const { return contaAtual_ ? contaAtual_() : std::string(); }

void DiarioDeConexoes::carregar() {
  const auto c = conta();
  if (contaCarregada_ == c) return;
  contaCarregada_ = c;
  entradas_.clear();
  falhou_ = false;
  try {
    auto texto = ler_ ? ler_(c) : std::nullopt;
    if (!texto) return;
    auto j = nlohmann::json::parse(*texto);
    if (!j.is_array()) return;
    std::size_t vistos = 0;
    for (const auto& e : j) {
      if (vistos++ >= kMaximo) break;
      if (!e.is_object()) continue;
      auto d = e.find("destino");
      auto em = e.find("em");
      auto ev = e.find("evento");
      if (d == e.end() || !d->is_string() || d->get_ref<const std::string&>().size() > kMaxDestino) continue;
      if (em == e.end() || !em->is_number_integer()) continue;
      if (ev == e.end() || !ev->is_string()) continue;
      auto evento = porNome<EventoDeConexao>(kEventos, ev->get<std::string>());
      if (!evento) continue;
      // Beyond what a date can hold, the rest of the text is not trusted.
      constexpr auto maior = static_cast<std::int64_t>(kMaiorMs);
      if (em->is_number_unsigned() ? em->get<std::uint64_t>() > kMaiorMs
                                   : em->get<std::int64_t>() > maior || em->get<std::int64_t>() < -maior)
        throw std::out_of_range("diario_de_conexoes_data_invalida");
      RegistroDeConexao r{d->get<std::string>(), *evento, em->get<std::int64_t>(), {}, {}, {}};
      if (auto f = e.find("falha"); f != e.end() && f->is_string())
        r.falha = porNome<FalhaDeConexao>(kFalhas, f->get<std::string>());
      if (auto x = e.find("duracao"); x != e.end() && x->is_number_integer()) r.duracao = x->get<std::int64_t>();
      if (auto x = e.find("codigo"); x != e.end() && x->is_number_integer()) r.codigo = x->get<std::int64_t>();
      entradas_.push_back(std::move(r));
    }
    limitar();
  } catch (const std::exception&) {
    LogLocal::instance().registrarFalha("diario_de_conexoes_ilegivel");
    falhou_ = true;
  }
}

void DiarioDeConexoes::limitar() {
  std::stable_sort(entradas_.begin(), entradas_.end(),
                   [](const RegistroDeConexao& a, const RegistroDeConexao& b) { return a.em > b.em; });
  std::map<std::string, std::size_t> porDestino;
  std::erase_if(entradas_, [&](const RegistroDeConexao& r) { return ++porDestino[r.destino] > kPorDestino; });
  if (entradas_.size() > kMaximo) entradas_.resize(kMaximo);
}

base::Tarefa<void> DiarioDeConexoes::drenarGravacoes() {
  gravando_ = true;
  while (!gravacoes_.empty()) {
    auto g = std::move(gravacoes_.front());
    gravacoes_.pop_front();
    try {
      co_await g.gravar(std::move(g.conta), std::move(g.texto));
    } catch (const base::TarefaCancelada&) {
      gravando_ = false;
      throw;
    } catch (const std::exception&) {
      LogLocal::instance().registrarFalha("diario_de_conexoes_gravar_falhou");
      falhou_ = true;
    }
  }
  gravando_ = false;
}

std::vector<RegistroDeConexao> DiarioDeConexoes::registros(const std::string& destino, int limite) {
  carregar();
  const auto n = static_cast<std::size_t>(std::clamp(limite, 0, static_cast<int>(kPorDestino)));
  std::vector<RegistroDeConexao> r;
  for (const auto& e : entradas_) {
    if (r.size() >= n) break;
    if (e.destino == destino) r.push_back(e);
  }
  return r;
}

void DiarioDeConexoes::anotar(RegistroDeConexao registro, const std::string& c) {
  carregar();
  if (c != conta() || registro.destino.size() > kMaxDestino) return;
  entradas_.insert(entradas_.begin(), std::move(registro));
  limitar();
  if (gravar_) {
    // A write asked for lands even when the hooks change before its turn.
    gravacoes_.push_back({gravar_, c, emTexto(entradas_)});
    // The diary lives for the process, so the chain may outlive the caller.
    if (!gravando_) base::disparar(drenarGravacoes(), "diário de conexões");
  }
  mudancas_.notifyListeners();
}

} // namespace zerezi
