#include "ui/provedores/editor_de_provedor.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/presets/presets.hpp"
#include "app/provedores/homologacao_code.hpp"
#include "base/texto.hpp"
#include "data/preferencias/cofre_seguro.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "llm/transportes/registry.hpp"
#include "textos/idioma.hpp"
#include "ui/provedores/bloco_de_versao.hpp"
#include "ui/provedores/grupos_de_presets.hpp"

namespace zerezi {

std::optional<std::int64_t> inteiroPositivo(const std::string& texto) {
  const std::string limpo = base::aparar(texto);
  std::int64_t v = 0;
  const char* fim = limpo.data() + limpo.size();
  auto [ptr, erro] = std::from_chars(limpo.data(), fim, v);
  if (limpo.empty() || erro != std::errc() || ptr != fim || v < 1) return std::nullopt;
  return v;
}

namespace {

ProviderProfile perfilInicial(const Preset* preset, const ProviderProfile* perfil) {
  if (perfil) return perfil->copy();
  const Preset& p = preset ? *preset : presets::todos().back();
  return p.toProfile(NucleoDoEstado::newId());
}

} // namespace

EditorDeProvedor::EditorDeProvedor(AppState& estado, const Preset* preset, const ProviderProfile* perfil)
    : p(perfilInicial(preset, perfil)), estado_(estado), existente_(perfil != nullptr) {
  daCasa_ = existente_ && projetosRemotos(estado_).ehDaCasa(p);
  campos.nome = p.name;
  campos.url = p.baseUrl;
  campos.modelo = p.model;
  campos.instrucao = p.systemPrompt;
  if (p.voltasFerramenta) campos.voltas = std::to_string(*p.voltasFerramenta);
  if (p.minutosCicloFerramentas) campos.minutos = std::to_string(*p.minutosCicloFerramentas);
}

bool EditorDeProvedor::ehServidorLocal() const { return p.presetId && ehPresetLocal(*p.presetId); }

std::int64_t EditorDeProvedor::recomendado() const { return limiteDeResumoRecomendado(p.presetId); }

ProviderProfile& EditorDeProvedor::coletar() {
  const std::string nome = base::aparar(campos.nome);
  p.name = nome.empty() ? "Provedor" : nome;
  p.baseUrl = base::aparar(campos.url);
  p.model = base::aparar(campos.modelo);
  p.systemPrompt = base::aparar(campos.instrucao);
  p.voltasFerramenta = inteiroPositivo(campos.voltas);
  p.minutosCicloFerramentas = inteiroPositivo(campos.minutos);
  return p;
}

void EditorDeProvedor::falha(std::string texto) {
  mensagem = std::move(texto);
  mensagemOk = false;
}

void EditorDeProvedor::sucesso(std::string texto) {
  mensagem = std::move(texto);
  mensagemOk = true;
}

base::Tarefa<std::string> EditorDeProvedor::chaveGuardada() {
  if (!existente_ || contaOficial()) co_return std::string();
  std::string chave;
  try {
    auto leitura = provedoresEMotores(estado_).keyOf(p.id());
    chave = co_await std::move(leitura);
  } catch (const ErroDoCofre&) {
    // Not read is not empty: a blank field then keeps the stored key.
    falha(t("O cofre de senhas do sistema não respondeu — a chave guardada não foi lida."));
    co_return std::string();
  }
  chaveLida_ = true;
  co_return chave;
}

base::Tarefa<std::optional<ProviderProfile>> EditorDeProvedor::salvar() {
  ProviderProfile perfil = coletar();
  if (perfil.baseUrl.empty()) {
    std::string texto = "Informe a URL base (ex.: ";
    texto.append(kExemploDeUrl).append(").");
    falha(std::move(texto));
    co_return std::nullopt;
  }
  // The built-in provider's key is the app's own, and an account profile has none here.
  std::optional<std::string> chave;
  if (!daCasa_ && !contaOficial()) chave = base::aparar(campos.chave);
  // Saved before the stored key reached the field: a blank field is no wish to delete it.
  if (existente_ && !chaveLida_ && chave && chave->empty()) chave.reset();
  const std::string id = perfil.id();
  try {
    auto gravacao = provedoresEMotores(estado_).saveProvider(perfil, chave);
    co_await std::move(gravacao);
  } catch (const CofreIndisponivel&) {
    falha(t("O cofre de senhas do sistema não respondeu — a chave não foi guardada."));
    co_return std::nullopt;
  }
  auto ativo = provedoresEMotores(estado_).setActiveProvider(id);
  co_await std::move(ativo);
  try {
    ProviderProfile* daLista = nullptr;
    for (auto& q : provedoresEMotores(estado_).providers)
      if (q.id() == id) daLista = &q;
    auto modelos = provedoresEMotores(estado_).fetchModels(daLista);
    co_await std::move(modelos);
  } catch (const std::exception&) {
    // The profile is saved; its models come with the next refresh.
  }
  auto conta = sincronizacaoDaConta(estado_).carregarConta(true);
  co_await std::move(conta);
  for (const auto& q : provedoresEMotores(estado_).providers)
    if (q.id() == id) co_return q;
  co_return perfil;
}

base::Tarefa<void> EditorDeProvedor::testar() {
  ocupado = true;
  mensagem.reset();
  try {
    ProviderProfile& perfil = coletar();
    std::string chave = base::aparar(campos.chave);
    if (!contaOficial() && chave.empty()) {
      auto guardada = provedoresEMotores(estado_).keyOf(perfil.id());
      chave = co_await std::move(guardada);
    }
    if (contaOficial()) {
      auto leitura = RuntimeOficial::estado(perfil.runtimeId);
      EstadoRuntimeOficial e = co_await std::move(leitura);
      estadoConta = e;
      if (!e.instalado || (e.exigeLogin && !e.conectado)) throw std::runtime_error(e.mensagem);
      // The account must really answer one word, not only look signed in.
      auto conta = RuntimeOficial::validarConta(perfil);
      co_await std::move(conta);
    }
    auto transporte = registry::transportFor(perfil);
    auto pedido = transporte->models(chave, perfil);
    std::vector<std::string> modelos = co_await std::move(pedido);
    perfil.models = modelos;
    const auto tem = [&](const std::string& m) {
      return std::find(modelos.begin(), modelos.end(), m) != modelos.end();
    };
    if (!modelos.empty() && (perfil.model.empty() || (contaOficial() && !tem(perfil.model)))) {
      perfil.model = tem("Zerezi") ? "Zerezi" : modelos.front();
      campos.modelo = perfil.model;
    }
    auto capacidades = motorDeTurnos(estado_).detectarCapacidades(perfil, chave);
    co_await std::move(capacidades);
    std::optional<CertificacaoCode> certificacao;
    const std::string modelo = base::aparar(perfil.model);
    if (!modelo.empty()) {
      if (contaOficial()) {
        auto versao = RuntimeOficial::versaoInstalada(perfil.runtimeId);
        versaoCliente = linhaDaVersao(co_await std::move(versao));
        auto sonda =
            CertificacaoDeModelo::sondarRuntimeOficialCompleta(modelo, perfil, transporte, versaoCliente, limites);
        certificacao = co_await std::move(sonda);
      } else {
        auto sonda = CertificacaoDeModelo::sondarCompleta(chave, modelo, perfil, transporte, limites);
        certificacao = co_await std::move(sonda);
      }
    }
    if (existente_ || contaOficial()) {
      auto gravacao = provedoresEMotores(estado_).saveProvider(perfil, std::nullopt);
      co_await std::move(gravacao);
    }
    std::string texto = std::to_string(modelos.size()) + " modelo(s) disponíveis.";
    if (perfil.ziVidu) texto += "\nConta reconhecida: dá para sincronizar o histórico.";
    if (perfil.supportsWeb) texto += "\nPesquisa na internet habilitada.";
    if (perfil.supportsImageGeneration) texto += "\nGeração de imagens habilitada em /v1/images/generations.";
    if (certificacao) texto += linhaDoVeredito(*certificacao);
    sucesso(std::move(texto));
  } catch (const std::exception& e) {
    falha(e.what());
  }
  ocupado = false;
}

void EditorDeProvedor::usarServidorEncontrado(const ProvedorLocalEncontrado& servidor) {
  campos.url = servidor.baseUrl;
  p.baseUrl = servidor.baseUrl;
  p.models = servidor.modelos;
  if (servidor.modelos.empty()) return;
  campos.modelo = servidor.modelos.front();
  p.model = servidor.modelos.front();
}

base::Tarefa<void> EditorDeProvedor::detectarServidorLocal(std::vector<AlvoLocal> alvos) {
  ocupado = true;
  sucesso(t("Procurando servidores neste computador…"));
  try {
    auto busca = ProvedoresLocais::detectar(p.presetId, std::move(alvos));
    const auto achados = co_await std::move(busca);
    if (achados.empty()) {
      falha(t("Não encontrei esse servidor no computador. Abra o programa, inicie o servidor local e tente "
              "novamente."));
    } else {
      const ProvedorLocalEncontrado& a = achados.front();
      usarServidorEncontrado(a);
      if (!a.modelos.empty()) {
        sucesso(a.nome + " encontrado · " + std::to_string(a.modelos.size()) + " modelo(s).");
      } else {
        sucesso(a.nome + " encontrado.");
      }
    }
  } catch (const std::exception&) {
    // The search never fails on its own; anything else leaves the band as it was.
  }
  ocupado = false;
}

base::Tarefa<void> EditorDeProvedor::remover() {
  auto remocao = provedoresEMotores(estado_).removeProvider(p.id());
  co_await std::move(remocao);
}

} // namespace zerezi
