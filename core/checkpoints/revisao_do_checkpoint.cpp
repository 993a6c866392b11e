// The review of a turn's files and the person's acceptance of a file, a hunk
// or the whole turn. Accepting an in-place change only records it; an area
// change is written into its destination through the vault's swaps.
#include "core/checkpoints/revisao_do_checkpoint.hpp"

#include <set>
#include <stdexcept>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/checkpoints/checkpoints_privado.hpp"
#include "core/checkpoints/revisao_privado.hpp"
#include "core/projetos/projetos.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace revisao {

std::optional<std::string> textoUtf8(const Bytes& bytes) {
  for (auto b : bytes)
    if (b == 0) return std::nullopt;
  const auto* dados = reinterpret_cast<const gchar*>(bytes.data());
  if (!g_utf8_validate(dados, static_cast<gssize>(bytes.size()), nullptr)) return std::nullopt;
  // A leading byte-order mark stays in the text, so that it encodes back to the same bytes.
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> linhasDe(const std::string& texto) {
  std::vector<std::string> linhas;
  std::size_t i = 0;
  while (i < texto.size()) {
    std::size_t j = i;
    while (j < texto.size() && texto[j] != '\r' && texto[j] != '\n') ++j;
    if (j < texto.size()) j += (texto[j] == '\r' && j + 1 < texto.size() && texto[j + 1] == '\n') ? 2 : 1;
    linhas.push_back(texto.substr(i, j - i));
    i = j;
  }
  return linhas;
}

std::string esperadoDoCaminho(const ArquivoDoCheckpoint& a) {
  if (!a.restaurado) return a.hashDepois;
  return a.existia ? a.hashAntes : std::string("-");
}

std::optional<int> modoEsperadoDoCaminho(const ArquivoDoCheckpoint& a) {
  return a.restaurado ? a.modoAntesPosix : a.modoDepoisPosix;
}

std::string esperadoDestino(const ArquivoDoCheckpoint& a) {
  if (!a.hashDestinoDepois.empty()) return a.hashDestinoDepois;
  return a.existia ? a.hashAntes : std::string("-");
}

std::optional<int> modoEsperadoDestino(const ArquivoDoCheckpoint& a) {
  return a.modoAntesPosix ? a.modoAntesPosix : a.modoDepoisPosix;
}

Bytes reconstruirAceitos(const Bytes& antes, const DiffProfissional& diff, const std::vector<std::string>& aceitos) {
  auto texto = textoUtf8(antes);
  if (!texto) throw std::runtime_error(t("O trecho já não existe."));
  std::vector<std::string> linhas = linhasDe(*texto);
  std::set<std::string> chaves;
  for (const auto& h : diff.hunks) chaves.insert(Checkpoints::chaveDoTrecho(h));
  for (const auto& k : aceitos)
    if (!chaves.count(k)) throw std::runtime_error(t("O trecho já não existe."));
  const std::set<std::string> aceitas(aceitos.begin(), aceitos.end());
  for (auto it = diff.hunks.rbegin(); it != diff.hunks.rend(); ++it) {
    const HunkDoDiff& h = *it;
    if (!aceitas.count(Checkpoints::chaveDoTrecho(h))) continue;
    const std::size_t n = h.linhasAntes.size();
    const auto inicio = static_cast<std::size_t>(std::max(h.inicioAntes, 0));
    if (h.inicioAntes < 0 || linhas.size() < inicio + n) throw std::runtime_error(t("O trecho já não existe."));
    std::string la, lh;
    for (std::size_t i = 0; i < n; ++i) {
      la += linhas[inicio + i];
      lh += h.linhasAntes[i];
    }
    if (la != lh) throw std::runtime_error(t("O trecho já não existe."));
    linhas.erase(linhas.begin() + static_cast<std::ptrdiff_t>(inicio),
                 linhas.begin() + static_cast<std::ptrdiff_t>(inicio + n));
    linhas.insert(linhas.begin() + static_cast<std::ptrdiff_t>(inicio), h.linhasDepois.begin(), h.linhasDepois.end());
  }
  std::string r;
  for (const auto& l : linhas) r += l;
  if (r.size() > kLimiteDoCheckpoint) throw LeituraDoCheckpointExcedida();
  return Bytes(r.begin(), r.end());
}

bool destinoDeveExistir(const ArquivoDoCheckpoint& a, const DiffProfissional& diff,
                        const std::vector<std::string>& aceitos) {
  const std::set<std::string> aceitas(aceitos.begin(), aceitos.end());
  if (a.hashDepois == "-" && !aceitas.empty()) {
    bool todos = true;
    for (const auto& h : diff.hunks) todos = todos && aceitas.count(Checkpoints::chaveDoTrecho(h)) > 0;
    if (todos) return false;
  }
  if (!a.existia && aceitas.empty()) return false;
  return true;
}

void conferirAceitosDoDestino(const ArquivoDoCheckpoint& a, const Bytes& antes, const DiffProfissional& diff,
                              const AlvosDoCofre& alvos) {
  EstadoDoArquivo esperado{reconstruirAceitos(antes, diff, a.trechosAceitos), destinoDeveExistir(a, diff, a.trechosAceitos)};
  if (!esperado.existe) esperado.bytes.clear();
  if (Checkpoints::hashEstado(esperado) != esperadoDestino(a))
    throw std::runtime_error(t("O arquivo mudou depois deste turno. Revise novamente."));
  alvos.validarContexto();
}

} // namespace revisao

using namespace revisao;

bool Checkpoints::trechoAceito(const ArquivoDoCheckpoint& arquivo, const HunkDoDiff& hunk) {
  if (arquivo.revisao == "aceita") return true;
  const std::string k = chaveDoTrecho(hunk);
  return std::find(arquivo.trechosAceitos.begin(), arquivo.trechosAceitos.end(), k) != arquivo.trechosAceitos.end();
}

std::string Checkpoints::chaveDoTrecho(const HunkDoDiff& hunk) {
  // nlohmann writes compact JSON escaping only the quote, the backslash and
  // control characters, with lowercase \u00xx: the key's own form.
  nlohmann::json j = nlohmann::json::array({hunk.inicioAntes, hunk.linhasAntes, hunk.linhasDepois});
  const std::string texto = j.dump();
  return hash(Bytes(texto.begin(), texto.end()));
}

base::Tarefa<ArquivoParaRevisao> Checkpoints::revisar(const ArquivoDoCheckpoint& arquivo, const Projeto* projeto,
                                                      Validador contexto, ClienteSftp* sftp, ClienteDePasta* rede) {
  const AlvosDoCofre alvos{*this, projeto, contexto, sftp, rede};
  auto r = revisarAqui(arquivo, alvos);
  co_return co_await std::move(r);
}

base::Tarefa<ArquivoParaRevisao> Checkpoints::revisarAqui(const ArquivoDoCheckpoint& arquivo,
                                                          const AlvosDoCofre& alvos) {
  ArquivoParaRevisao r;
  r.arquivo = arquivo;
  auto lerAtual = alvos.lerNoLugar(arquivo.caminho);
  const EstadoDoArquivo atual = co_await std::move(lerAtual);
  bool mudou = hashEstado(atual) != esperadoDoCaminho(arquivo);
  if (!mudou && atual.existe && modoEsperadoDoCaminho(arquivo)) {
    auto lerModo = alvos.modoNoLugar(arquivo.caminho);
    const auto modo = co_await std::move(lerModo);
    mudou = modo && *modo != *modoEsperadoDoCaminho(arquivo);
  }
  const std::string destino = base::aparar(arquivo.caminhoDestino);
  if (!mudou && !destino.empty()) {
    auto lerDestino = alvos.lerNoLugar(destino);
    const EstadoDoArquivo noDestino = co_await std::move(lerDestino);
    mudou = hashEstado(noDestino) != esperadoDestino(arquivo);
    if (!mudou && noDestino.existe && modoEsperadoDestino(arquivo)) {
      auto lerModo = alvos.modoNoLugar(destino);
      const auto modo = co_await std::move(lerModo);
      mudou = modo && *modo != *modoEsperadoDestino(arquivo);
    }
  }
  r.bytesDepois = atual.bytes.size();

  Bytes antesBytes;
  std::string falha;
  try {
    auto leitura = antes(arquivo, alvos.contexto);
    antesBytes = co_await std::move(leitura);
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (!falha.empty()) {
    alvos.validarContexto();
    r.binario = true;
    r.conflito = true;
    r.aviso = falha;
    co_return r;
  }
  r.bytesAntes = antesBytes.size();
  r.conflito = mudou;
  if (mudou) r.aviso = t("O arquivo mudou depois deste turno.");
  const auto textoAntes = textoUtf8(antesBytes);
  const auto textoAgora = textoUtf8(atual.bytes);
  if (!textoAntes || !textoAgora) {
    r.binario = true;
    co_return r;
  }
  r.diff = DiffProfissional::criar(*textoAntes, *textoAgora);
  r.textoAtual = *textoAgora;
  co_return r;
}

base::Tarefa<std::string> Checkpoints::aceitar(ArquivoDoCheckpoint& arquivo, const Projeto* projeto,
                                               Validador contexto, ClienteSftp* sftp, ClienteDePasta* rede) {
  co_await esperarVez();
  struct Soltar {
    Checkpoints* c;
    ~Soltar() { c->liberarVez(); }
  } soltar{this};
  const AlvosDoCofre alvos{*this, projeto, contexto, sftp, rede};
  alvos.validarContexto();
  if (arquivo.restaurado) throw std::runtime_error(t("Esta alteração já foi desfeita."));
  auto leitura = antes(arquivo, contexto);
  const Bytes antesBytes = co_await std::move(leitura);
  auto lerArea = alvos.lerNoLugar(arquivo.caminho);
  const EstadoDoArquivo daArea = co_await std::move(lerArea);
  if (hashEstado(daArea) != arquivo.hashDepois)
    throw std::runtime_error(t("O arquivo mudou depois deste turno. Revise novamente."));
  auto conferirModo = alvos.conferirModoNoLugar(arquivo.caminho, arquivo.modoDepoisPosix);
  co_await std::move(conferirModo);

  const std::string destino = base::aparar(arquivo.caminhoDestino);
  if (!destino.empty() && !mesmoCaminho(destino, arquivo.caminho, projeto)) {
    auto lerDestino = alvos.lerNoLugar(destino);
    const EstadoDoArquivo noDestino = co_await std::move(lerDestino);
    const std::string esperado = esperadoDestino(arquivo);
    if (hashEstado(noDestino) != esperado)
      throw std::runtime_error(t("O destino mudou depois deste turno. Nada foi gravado."));
    if (!daArea.existe) {
      auto remocao = alvos.removerNoLugar(destino, esperado, arquivo.modoAntesPosix);
      co_await std::move(remocao);
    } else {
      auto escrita = alvos.gravarAtual(destino, daArea.bytes, esperado, arquivo.modoAntesPosix, arquivo.modoDepoisPosix);
      co_await std::move(escrita);
    }
    auto relerDestino = alvos.lerNoLugar(destino);
    if (hashEstado(co_await std::move(relerDestino)) != arquivo.hashDepois)
      throw std::runtime_error(t("O destino não confirmou o conteúdo revisado."));
    arquivo.caminho = destino;
    arquivo.caminhoDestino.clear();
    arquivo.hashDestinoDepois.clear();
  }
  alvos.validarContexto();
  arquivo.revisao = "aceita";
  arquivo.erro.clear();
  (void)antesBytes;
  co_return arquivo.caminho;
}

base::Tarefa<void> Checkpoints::aceitarTodos(CheckpointDoTurno& turno, const Projeto* projeto, Validador contexto,
                                             ClienteSftp* sftp, ClienteDePasta* rede) {
  co_await esperarVez();
  struct Soltar {
    Checkpoints* c;
    ~Soltar() { c->liberarVez(); }
  } soltar{this};
  const AlvosDoCofre alvos{*this, projeto, contexto, sftp, rede};
  alvos.validarContexto();
  std::vector<ArquivoDoCheckpoint*> candidatos;
  for (auto& a : turno.arquivos)
    if (a.foiAlterado() && !a.restaurado) candidatos.push_back(&a);
  if (candidatos.empty()) co_return;

  const std::string kLote = t("O lote contém arquivo alterado, repetido ou checkpoint expirado. Nada foi aceito.");
  std::set<std::string> vistos;
  std::vector<TrocaDoCheckpoint> trocas;
  std::map<std::string, int> modosEsperados;
  std::map<std::string, int> modosNovos;
  bool algumModo = false;
  for (auto* a : candidatos) {
    auto revisao = revisarAqui(*a, alvos);
    const ArquivoParaRevisao r = co_await std::move(revisao);
    const std::string destino = base::aparar(a->caminhoDestino);
    const std::string alvo = destino.empty() ? a->caminho : destino;
    if (r.conflito || !vistos.insert(cofre::identidade(alvo, projeto)).second) throw std::runtime_error(kLote);
    if (a->modoDepoisPosix) algumModo = true;
    if (destino.empty()) continue;
    auto lerDestino = alvos.lerNoLugar(destino);
    EstadoDoArquivo noDestino = co_await std::move(lerDestino);
    if (hashEstado(noDestino) != esperadoDestino(*a))
      throw std::runtime_error(t("O destino mudou depois deste turno. Nada foi gravado."));
    auto lerArea = alvos.lerNoLugar(a->caminho);
    EstadoDoArquivo daArea = co_await std::move(lerArea);
    if (hashEstado(daArea) != a->hashDepois)
      throw std::runtime_error(t("O arquivo mudou depois deste turno. Revise novamente."));
    if (a->modoDepoisPosix) modosNovos[destino] = *a->modoDepoisPosix;
    if (a->modoAntesPosix && noDestino.existe) modosEsperados[destino] = *a->modoAntesPosix;
    trocas.push_back({destino, std::move(noDestino), std::move(daArea)});
  }

  // The area files must hold the turn's content before and after the swaps.
  auto conferirAreas = [&]() -> base::Tarefa<void> {
    for (auto* a : candidatos) {
      if (base::aparar(a->caminhoDestino).empty()) continue;
      auto conferir = alvos.conferirNoLugar(a->caminho, a->hashDepois);
      co_await std::move(conferir);
    }
  };
  std::string falha;
  try {
    auto antesDasTrocas = conferirAreas();
    co_await std::move(antesDasTrocas);
    if (!trocas.empty()) {
      std::optional<std::map<std::string, int>> novos;
      if (algumModo) novos = modosNovos;
      auto transacao = alvos.aplicarTrocas(std::move(trocas), std::move(modosEsperados), std::move(novos), {});
      co_await std::move(transacao);
    }
    auto depoisDasTrocas = conferirAreas();
    co_await std::move(depoisDasTrocas);
  } catch (const std::exception& e) {
    falha = e.what();
  }
  if (!falha.empty()) {
    alvos.validarContexto();
    turno.estado = "parcial";
    throw std::runtime_error(falha);
  }
  alvos.validarContexto();
  for (auto* a : candidatos) {
    if (!base::aparar(a->caminhoDestino).empty()) {
      a->caminho = base::aparar(a->caminhoDestino);
      a->caminhoDestino.clear();
      a->hashDestinoDepois.clear();
    }
    a->revisao = "aceita";
    a->erro.clear();
  }
}

base::Tarefa<void> Checkpoints::aceitarHunk(ArquivoDoCheckpoint& arquivo, int hunkId, const Projeto* projeto,
                                            Validador contexto, ClienteSftp* sftp, ClienteDePasta* rede) {
  co_await esperarVez();
  struct Soltar {
    Checkpoints* c;
    ~Soltar() { c->liberarVez(); }
  } soltar{this};
  const AlvosDoCofre alvos{*this, projeto, contexto, sftp, rede};
  alvos.validarContexto();
  if (arquivo.restaurado) throw std::runtime_error(t("Esta alteração já foi desfeita."));
  auto revisao = revisarAqui(arquivo, alvos);
  const ArquivoParaRevisao r = co_await std::move(revisao);
  if (r.conflito) throw std::runtime_error(t("O arquivo mudou depois deste turno. Revise novamente."));
  const HunkDoDiff* hunk = nullptr;
  if (r.diff)
    for (const auto& h : r.diff->hunks)
      if (!hunk && h.id == hunkId) hunk = &h;
  if (!hunk) throw std::runtime_error(t("O trecho já não existe."));

  std::vector<std::string> aceitos = arquivo.trechosAceitos;
  const std::string chave = chaveDoTrecho(*hunk);
  if (std::find(aceitos.begin(), aceitos.end(), chave) == aceitos.end()) aceitos.push_back(chave);

  const std::string destino = base::aparar(arquivo.caminhoDestino);
  if (!destino.empty()) {
    auto leitura = antes(arquivo, contexto);
    const Bytes antesBytes = co_await std::move(leitura);
    conferirAceitosDoDestino(arquivo, antesBytes, *r.diff, alvos);
    EstadoDoArquivo novo{reconstruirAceitos(antesBytes, *r.diff, aceitos), destinoDeveExistir(arquivo, *r.diff, aceitos)};
    if (!novo.existe) novo.bytes.clear();
    auto lerDestino = alvos.lerNoLugar(destino);
    EstadoDoArquivo noDestino = co_await std::move(lerDestino);
    if (hashEstado(noDestino) != esperadoDestino(arquivo))
      throw std::runtime_error(t("O destino mudou depois deste turno. Nada foi gravado."));
    std::optional<std::map<std::string, int>> modosNovos;
    if (auto m = modoEsperadoDestino(arquivo)) modosNovos = std::map<std::string, int>{{destino, *m}};
    std::map<std::string, int> modosEsperados;
    if (arquivo.modoAntesPosix && noDestino.existe) modosEsperados[destino] = *arquivo.modoAntesPosix;
    const std::string hashNovo = hashEstado(novo);
    auto conferirArea = alvos.conferirNoLugar(arquivo.caminho, arquivo.hashDepois);
    co_await std::move(conferirArea);
    auto transacao = alvos.aplicarTrocas({{destino, std::move(noDestino), std::move(novo)}}, std::move(modosEsperados),
                                         std::move(modosNovos), {});
    co_await std::move(transacao);
    auto reconferirArea = alvos.conferirNoLugar(arquivo.caminho, arquivo.hashDepois);
    co_await std::move(reconferirArea);
    alvos.validarContexto();
    arquivo.hashDestinoDepois = hashNovo;
  }
  alvos.validarContexto();
  arquivo.trechosAceitos = aceitos;
  bool todos = true;
  for (const auto& h : r.diff->hunks)
    todos = todos && std::find(aceitos.begin(), aceitos.end(), chaveDoTrecho(h)) != aceitos.end();
  arquivo.revisao = (destino.empty() && todos) ? "aceita" : "parcial";
  arquivo.erro.clear();
}

} // namespace zerezi
