#include "ia_local/ia_local.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "ia_local/baixador.hpp"
#include "ia_local/ia_local_interno.hpp"
#include "ia_local/motor_local.hpp"
#include "ia_local/ponte/ponte_pc.hpp"
#include "ia_local/servidor_local/controlador_servidor.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace zerezi {

namespace fs = std::filesystem;

namespace {

// A stored value as text: strings as they are, anything else as its JSON.
std::string textoDe(const nlohmann::json& v) {
  if (v.is_null()) return {};
  if (v.is_string()) return v.get<std::string>();
  return v.dump();
}

} // namespace

ConfigIaLocal ConfigIaLocal::fromJson(const nlohmann::json& j) {
  if (!j.is_object()) throw std::runtime_error("config.json não é um objeto");
  ConfigIaLocal c;
  const auto campo = [&j](const char* chave) -> const nlohmann::json* {
    auto it = j.find(chave);
    return it == j.end() || it->is_null() ? nullptr : &*it;
  };
  const auto verdadeiro = [&campo](const char* chave) {
    const auto* v = campo(chave);
    return v && v->is_boolean() && v->get<bool>();
  };
  c.ativo = verdadeiro("ativo");
  if (const auto* v = campo("pastaDeModelos")) c.pastaDeModelos = textoDe(*v);
  if (const auto* v = campo("modeloAtivo")) c.modeloAtivo = textoDe(*v);
  if (const auto* v = campo("contexto")) {
    if (v->is_number_integer()) c.contexto = v->get<std::int64_t>();
    else if (v->is_number()) c.contexto = static_cast<std::int64_t>(v->get<double>());
    else throw std::runtime_error("contexto não é um número");
  }
  c.nuvemQuandoNaoAguentar = verdadeiro("nuvemQuandoNaoAguentar");
  c.preferirCuda = verdadeiro("preferirCuda");
  if (const auto* v = campo("licencasAceitas")) {
    if (!v->is_array()) throw std::runtime_error("licencasAceitas não é uma lista");
    for (const auto& e : *v) c.licencasAceitas.insert(textoDe(e));
  }
  return c;
}

nlohmann::ordered_json ConfigIaLocal::toJson() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["ativo"] = ativo;
  j["pastaDeModelos"] = pastaDeModelos;
  j["modeloAtivo"] = modeloAtivo;
  j["contexto"] = contexto;
  j["nuvemQuandoNaoAguentar"] = nuvemQuandoNaoAguentar;
  j["preferirCuda"] = preferirCuda;
  // A std::set is already in ascending order.
  j["licencasAceitas"] = nlohmann::ordered_json::array();
  for (const auto& l : licencasAceitas) j["licencasAceitas"].push_back(l);
  return j;
}

IaLocal& IaLocal::instance() {
  static IaLocal i;
  return i;
}
IaLocal::IaLocal() : d_(std::make_unique<Interno>()) {}
IaLocal::~IaLocal() {
  // Background work stops before the pieces it uses go.
  d_->escopo.reset();
  d_->morrendo = true;
}

base::Tarefa<void> IaLocal::iniciar(std::string pastaDeSuporte) {
  if (iniciado_) co_return;
  iniciado_ = true;
  try {
    const std::string suporte = pastaDeSuporte.empty() ? plataforma::pastaDeSuporteDoAplicativo() : pastaDeSuporte;
    pasta_ = (fs::path(suporte) / "ia_local").string();
    motor().definirPastaDeTrabalho(*pasta_);

    const std::string arquivo = (fs::path(*pasta_) / "config.json").string();
    auto ler = base::emTrabalhador([arquivo]() -> std::optional<std::string> {
      std::error_code ec;
      if (!fs::exists(arquivo, ec)) return std::nullopt;
      std::ifstream in(arquivo, std::ios::binary);
      if (!in) throw std::runtime_error("não consegui abrir " + arquivo);
      std::ostringstream s;
      s << in.rdbuf();
      return s.str();
    });
    if (auto texto = co_await std::move(ler)) config_ = ConfigIaLocal::fromJson(nlohmann::json::parse(*texto));

    baixador().arquivoDoRegistro = (fs::path(*pasta_) / "downloads.json").string();
    co_await baixador().carregarRegistro();

    _ouvir();

    co_await motor().matarOrfao();
    co_await servidorLocal().limparOrfaos(*pasta_);

    co_await ponte().carregar(*pasta_);

    d_->contaVista = ganchos.contaAtual ? ganchos.contaAtual() : std::nullopt;

    if (config_.ativo) d_->escopo->disparar(_ligarAoAbrir(), "ligar a IA local ao abrir");
    else co_await _tirarProvedor();

    ponte().sincronizar(config_.ativo);
  } catch (const std::exception& e) {
    g_debug("[ia-local] iniciar: %s", e.what());
  }
  notifyListeners();
}

void IaLocal::_ouvir() {
  if (d_->ouvindo) return;
  d_->ouvindo = true;
  const auto repassar = [this] {
    if (!d_->morrendo) notifyListeners();
  };
  baixador().adicionarOuvinte(repassar);
  baixadorCuda().adicionarOuvinte(repassar);
  motor().adicionarOuvinte(repassar);
  ponte().adicionarOuvinte(repassar);
  servidorLocal().adicionarOuvinte(repassar);
  motor().adicionarOuvinte([this] {
    if (!d_->morrendo) _motorTalvezCaiu();
  });
  if (ganchos.ouvirEstado) ganchos.ouvirEstado([this] { _contaTalvezMudou(); });
}

base::Tarefa<void> IaLocal::_ligarAoAbrir() {
  try {
    co_await atualizarModelosNoPc();
    co_await analisar();
    // Route checks of turns sent meanwhile join this same start.
    co_await _religarUmaVez();
  } catch (const std::exception& e) {
    // The engine keeps its error state and text.
    g_debug("[ia-local] ligar ao abrir: %s", e.what());
  }
}

base::Tarefa<void> IaLocal::encerrar() {
  co_await servidorLocal().desligar();
  co_await ponte().encerrar();
  co_await motor().desligar(true);
}

base::Tarefa<void> IaLocal::salvar() {
  if (pasta_) {
    const std::string pasta = *pasta_;
    const std::string texto = config_.toJson().dump(2);
    auto gravar = base::emTrabalhador([pasta, texto] {
      std::error_code ec;
      fs::create_directories(pasta, ec);
      const fs::path tmp = fs::path(pasta) / "config.json.tmp";
      {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << texto;
        out.close();
        if (!out) return false;
      }
      fs::rename(tmp, fs::path(pasta) / "config.json", ec);
      return !ec;
    });
    if (!co_await std::move(gravar)) g_debug("[ia-local] não consegui gravar config.json");
  }
  notifyListeners();
}

MotorLocal& IaLocal::motor() {
  if (!d_->motor) d_->motor = fabricaDoMotor ? fabricaDoMotor() : std::make_unique<MotorLocal>();
  return *d_->motor;
}
const MotorLocal& IaLocal::motor() const { return const_cast<IaLocal*>(this)->motor(); }

Baixador& IaLocal::baixador() {
  if (!d_->baixador) {
    d_->baixador = std::make_unique<Baixador>([this](std::string pasta) { return _discoLivre(std::move(pasta)); });
    d_->baixador->aoConcluir = [this](const Download& download) {
      d_->escopo->disparar(_downloadConcluido(download), "download concluído");
    };
  }
  return *d_->baixador;
}
Baixador& IaLocal::baixadorCuda() {
  if (!d_->baixadorCuda) {
    d_->baixadorCuda = std::make_unique<Baixador>([this](std::string pasta) { return _discoLivre(std::move(pasta)); },
                                                  &Baixador::enderecoDoPacoteCuda);
    // Packages become an executable: none is taken without its digest.
    d_->baixadorCuda->exigirSha256 = true;
  }
  return *d_->baixadorCuda;
}
ControladorServidorLocal& IaLocal::servidorLocal() {
  if (!d_->servidorLocal) d_->servidorLocal = std::make_unique<ControladorServidorLocal>(*this);
  return *d_->servidorLocal;
}
PonteDoPc& IaLocal::ponte() {
  if (!d_->ponte)
    d_->ponte = std::make_unique<PonteDoPc>(
        [this](bool ligar) { return ligar ? ativar() : desativar(); }, [this] { return retratoParaAparelhos(); },
        [this] {
          const MotorLocal& m = motor();
          MotorParaPonte p;
          p.motor = nomeDoEstado(m.estado());
          if (m.estado() == EstadoDoMotor::ligado) p.base = m.baseUrl();
          p.chave = m.chave();
          if (m.pedido()) p.apelido = m.pedido()->apelido;
          return p;
        });
  return *d_->ponte;
}

} // namespace zerezi
