#include "services/register_types.hpp"

#include "services/ads_manager.hpp"

void RegisterServicesTypes(engine::TypeRegistry& r) { r.Register<Zolt::Ads::AdsManager>(); }
