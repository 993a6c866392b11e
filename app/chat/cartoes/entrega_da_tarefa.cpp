#include "app/chat/cartoes/entrega_da_tarefa.hpp"

#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app/chat/cartoes/cartoes_da_resposta.hpp"
#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/memoria_projeto/execucao_visual.hpp"
#include "core/projetos/projeto_daqui.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"

namespace zerezi::cartoes {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

bool emBranco(const std::string& s) { return base::aparar(s).empty(); }

// In insertion order, each text once.
std::vector<std::string> candidatos(const std::vector<AcaoDaIa>& acoes, const Json& tarefa,
                                    bool (*ehEdicao)(const AcaoDaIa&)) {
  std::vector<std::string> r;
  std::set<std::string> vistos;
  auto por = [&](std::string s) {
    if (vistos.insert(s).second) r.push_back(std::move(s));
  };
  if (const Json* c = base::campo::membro(tarefa, "checkpoint"); c && c->is_object())
    if (const Json* arquivos = base::campo::membro(*c, "arquivos"); arquivos && arquivos->is_array())
      for (const auto& a : *arquivos) {
        if (!a.is_object()) continue;
        std::string destino = base::campo::formaDeTexto(a, "caminho_destino");
        por(emBranco(destino) ? base::campo::formaDeTexto(a, "caminho") : std::move(destino));
      }
  for (const auto& a : acoes)
    if (a.ok() && ehEdicao && ehEdicao(a)) por(a.detalhe());
  if (const Json* c = base::campo::membro(tarefa, "comprovante"); c && c->is_object())
    for (auto& p : base::campo::textos(*c, "arquivos_persistidos")) por(std::move(p));
  return r;
}

std::string semAspas(std::string s) {
  s = base::aparar(s);
  auto aspa = [](char c) { return c == '"' || c == '\''; };
  if (!s.empty() && aspa(s.front())) s.erase(0, 1);
  if (!s.empty() && aspa(s.back())) s.pop_back();
  return s;
}

bool dentroDe(const fs::path& raiz, const fs::path& caminho) {
  auto r = raiz.begin(), c = caminho.begin();
  for (; r != raiz.end(); ++r, ++c) {
    if (r->empty() && std::next(r) == raiz.end()) return true; // a root written with a trailing slash
    if (c == caminho.end() || *r != *c) return false;
  }
  return true;
}

std::optional<std::string> escolherPrevia(const std::string& pasta, const std::vector<std::string>& lista) {
  std::error_code erro;
  const fs::path raiz = fs::absolute(fs::path(pasta), erro).lexically_normal();
  if (erro) return std::nullopt;
  struct Achado {
    fs::path arquivo;
    bool index = false;
    fs::file_time_type modificado;
  };
  std::vector<Achado> achados;
  for (const auto& bruto : lista) {
    const std::string nome = semAspas(bruto);
    if (nome.empty() || !ehArquivoVisivel(nome)) continue;
    fs::path p(nome);
    if (p.is_relative()) p = raiz / p;
    p = p.lexically_normal();
    if (!dentroDe(raiz, p)) continue;
    if (!fs::is_regular_file(p, erro) || erro) continue;
    const auto quando = fs::last_write_time(p, erro);
    if (erro) continue;
    achados.push_back({p, base::minusculas(p.stem().string()) == "index", quando});
  }
  std::stable_sort(achados.begin(), achados.end(), [](const Achado& a, const Achado& b) {
    if (a.index != b.index) return a.index;
    return a.modificado > b.modificado;
  });
  if (achados.empty()) return std::nullopt;
  return achados.front().arquivo.string();
}

} // namespace

std::optional<EntregaDaTarefa> EntregaDaTarefa::resolver(const std::vector<AcaoDaIa>& acoes,
                                                         const ExecucaoDaTarefa* tarefa, const Projeto* projeto,
                                                         bool (*ehEdicao)(const AcaoDaIa&), Relogio::time_point agora) {
  if (!tarefa || !projeto || etapaEfetiva(*tarefa) != "concluida") return std::nullopt;
  const Json j = tarefa->toJson();
  const Json* prova = base::campo::membro(j, "comprovante");
  if (!prova || !prova->is_object()) return std::nullopt;
  // A stored "concluida" with a proof that does not hold delivers nothing.
  if (!execucao_visual::comprovanteValido(*prova)) return std::nullopt;
  if (projeto->onde != OndeMora::local || !daquiMesmo(*projeto)) return EntregaDaTarefa{*projeto, std::nullopt, false};

  auto lista = candidatos(acoes, j, ehEdicao);
  std::vector<std::string> ordenados = lista;
  std::sort(ordenados.begin(), ordenados.end());
  std::string chave = projeto->caminho;
  for (const auto& c : ordenados) chave += std::string(1, '\0') + c;

  auto& conferidas = ConferidasDaEntrega::instance();
  if (const auto* e = conferidas.recente(chave, agora)) return EntregaDaTarefa{*projeto, e->previa, e->pastaLocal};

  std::error_code erro;
  const bool pastaLocal = !projeto->caminho.empty() && fs::is_directory(projeto->caminho, erro) && !erro;
  std::optional<std::string> previa = pastaLocal ? escolherPrevia(projeto->caminho, lista) : std::nullopt;
  conferidas.guardar(chave, {agora, pastaLocal, previa});
  return EntregaDaTarefa{*projeto, std::move(previa), pastaLocal};
}

ConferidasDaEntrega& ConferidasDaEntrega::instance() {
  static ConferidasDaEntrega* c = new ConferidasDaEntrega();
  return *c;
}

const ConferidasDaEntrega::Entrada* ConferidasDaEntrega::recente(const std::string& chave,
                                                                 Relogio::time_point agora) const {
  auto it = porChave_.find(chave);
  if (it == porChave_.end()) return nullptr;
  const Entrada& e = it->second->second;
  return agora - e.em < kValidade ? &e : nullptr;
}

void ConferidasDaEntrega::guardar(const std::string& chave, Entrada entrada) {
  if (auto it = porChave_.find(chave); it != porChave_.end()) {
    // An expired key is checked again in its place; no other key leaves.
    it->second->second = std::move(entrada);
    return;
  }
  if (porChave_.size() >= kMaximo) {
    porChave_.erase(ordem_.front().first);
    ordem_.pop_front();
  }
  ordem_.emplace_back(chave, std::move(entrada));
  porChave_.emplace(chave, std::prev(ordem_.end()));
}

void ConferidasDaEntrega::limpar() {
  porChave_.clear();
  ordem_.clear();
}

std::vector<std::string> argumentosParaAbrirPasta(const std::string& pasta) {
  // Absolute, so a folder named like an option ("-x") is never read as one.
  std::error_code erro;
  const fs::path absoluta = fs::absolute(fs::path(pasta), erro);
  return {"xdg-open", erro ? pasta : absoluta.lexically_normal().string()};
}

AberturaDaPasta abrirPasta(const std::string& pasta,
                           const std::function<bool(const std::vector<std::string>&)>& lancar) {
  std::error_code erro;
  if (pasta.empty() || !fs::is_directory(pasta, erro) || erro) return AberturaDaPasta::naoEncontrada;
  return lancar(argumentosParaAbrirPasta(pasta)) ? AberturaDaPasta::aberta : AberturaDaPasta::falhou;
}

bool lancarDesanexado(const std::vector<std::string>& argumentos) {
  if (argumentos.empty()) return false;
  std::vector<char*> argv;
  for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib parts from the child at once, so
  // the file manager outlives nothing of ours.
  GError* falha = nullptr;
  const gboolean ok = g_spawn_async(nullptr, argv.data(), nullptr,
                                    GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                G_SPAWN_STDERR_TO_DEV_NULL | G_SPAWN_STDIN_FROM_DEV_NULL),
                                    nullptr, nullptr, nullptr, &falha);
  if (falha) g_error_free(falha);
  return ok;
}

} // namespace zerezi::cartoes
