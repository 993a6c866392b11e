// Translations of the local API server controller's texts.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhasDoControladorServidor[] = {
    {"Não foi possível ligar o servidor. Confira o motor, os modelos e a porta da API.",
     "Could not start the server. Check the engine, the models and the API port.",
     "No se pudo encender el servidor. Revisa el motor, los modelos y el puerto de la API.",
     "サーバーを起動できませんでした。エンジン、モデル、API のポートを確認してください。"},
};
RegistroDeTabela registroDoControladorServidor(kLinhasDoControladorServidor);

} // namespace
} // namespace zerezi::textos
